// The broker's export layouts, each a small file of its kind, imported
// through the program's own commands: what is stored must be what a reader of
// the file sees in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/fingerprint.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/temp_dir.hpp"

// Named, as the test files are compiled several to a unit.
namespace broker_layouts {

namespace fs = std::filesystem;
namespace kit = zarn::testing;
using Json = nlohmann::ordered_json;
using zarn::db::Connection;
using zarn::db::Row;

constexpr zarn::text::Date kToday{std::chrono::year(2026), std::chrono::month(12),
                                  std::chrono::day(17)};

// A program on a fresh data folder, with copies of the corpus files it imports.
struct Program {
  kit::TempDir dir;
  zarn::host::AppContext app = kit::start_program(dir / "data", kToday);
  kit::CommandCaller caller{app};

  // The copy is dated like the export it stands for: the positions import
  // dates its snapshot by the file's time.
  std::string file(std::string_view name, zarn::text::Date day = kToday) {
    const fs::path copy = dir / fs::path(name);
    fs::copy_file(fs::path(ZARN_BROKER_LAYOUTS_DIR) / name, copy);
    fs::last_write_time(copy, std::chrono::file_clock::from_sys(kit::noon_utc(day)));
    return copy.string();
  }

  Json import(std::string_view command, const std::vector<std::string>& paths) {
    return Json::parse(caller.call(command, {{"csvPaths", paths}}));
  }

  std::string error_of(std::string_view command, const std::vector<std::string>& paths) {
    try {
      caller.call(command, {{"csvPaths", paths}});
    } catch (const std::runtime_error& e) {
      // "<command>: " and the rejection's text as a JSON string.
      const std::string what = e.what();
      return Json::parse(what.substr(command.size() + 2)).get<std::string>();
    }
    return "no error";
  }

  std::vector<std::string> stored(std::string_view sql) {
    return zarn::host::with_connection(*app.conn_mgr, zarn::host::DataSource::Portfolio,
                                       zarn::host::Access::Read, [&](Connection& conn) {
                                         return conn.query_all<std::string>(
                                             sql, {}, [](const Row& r) { return r.get_text(0); });
                                       });
  }

  std::vector<std::string> trades() {
    return stored(
        "SELECT account_id || '|' || coalesce(account_name, '-') || '|' || order_date || '|' || "
        "symbol || '|' || action_type || '|' || quantity || '|' || price || '|' || amount "
        "FROM transactions ORDER BY order_date, symbol");
  }

  std::vector<std::string> flows() {
    return stored(
        "SELECT account_id || '|' || effective_date || '|' || flow_type || '|' || amount || '|' "
        "|| status || '|' || description FROM cash_flows ORDER BY effective_date, amount");
  }

  std::vector<std::string> snapshots() {
    return stored(
        "SELECT snapshot_date || '|' || round(total_value, 2) || '|' || num_holdings "
        "FROM portfolio_snapshots ORDER BY snapshot_date");
  }

  // What the portfolio lists: its rows and their total, the pending line included.
  std::vector<std::string> listed() {
    const Json rows = Json::parse(caller.call("get_portfolio_data", Json::object()));
    std::vector<std::string> out;
    for (const Json& row : rows) {
      out.push_back(row["symbol"].get<std::string>() + "|" + row["totalValue"].dump());
    }
    return out;
  }

  std::vector<std::string> holdings() {
    return stored(
        "SELECT account_name || '|' || symbol || '|' || quantity || '|' || current_value || '|' "
        "|| coalesce(cost_basis, '-') || '|' || coalesce(total_gain_loss_dollars, '-') "
        "FROM holdings ORDER BY account_name, symbol");
  }
};

using Lines = std::vector<std::string>;

// "file:line:row:reason" for each row an answer names as left out.
Lines skipped(const Json& answer) {
  Lines out;
  for (const Json& r : answer["skipped_rows"]) {
    out.push_back(r["file"].get<std::string>() + ":" + r["line"].dump() + ":" +
                  r["row"].get<std::string>() + ":" + r["reason"].get<std::string>());
  }
  return out;
}

zarn::text::Date day(int y, unsigned m, unsigned d) {
  return {std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

}  // namespace broker_layouts

using broker_layouts::day;
using broker_layouts::Json;
using broker_layouts::Lines;
using broker_layouts::Program;
using broker_layouts::skipped;

TEST(BrokerLayouts, PositionsExportsOfBothHeaders) {
  struct Case {
    std::string file;
    std::string answer;
    Lines holdings;
  };
  const Case cases[] = {
      // Title case, every row ending in a comma, the disclaimer tail.
      // Dated by its own "Date downloaded" line, whatever its file time.
      {"Portfolio_Positions_Jun-28-2024.csv",
       R"({"symbols":3,"holdings":4,"total_value":6190.4,"snapshot_created":true,)"
       R"("snapshot_date":"2024-06-28","rows_read":4,"rows_skipped":0,"skipped_rows":[],)"
       R"("amount_skipped":0.0,"rows_noted":[],"files_skipped":[],)"
       R"("files_without_cost":[],"accounts_removed":[]})",
       {"Individual|SPAXX**|1250.4|1250.4|-|-", "Individual|VTI|10.0|2500.0|2000.0|500.0",
        "Roth IRA|BND|20.0|1440.0|1500.0|-60.0", "Roth IRA|VTI|4.0|1000.0|900.0|100.0"}},
      // Sentence case with a byte-order mark; MSFT's three amounts written
      // with unquoted thousands separators.
      {"Portfolio_Positions_Dec-17-2026.csv",
       R"({"symbols":3,"holdings":3,"total_value":10296.74,"snapshot_created":true,)"
       R"("snapshot_date":"2026-12-17","rows_read":3,"rows_skipped":0,"skipped_rows":[],)"
       R"("amount_skipped":0.0,"rows_noted":[],"files_skipped":[],)"
       R"("files_without_cost":[],"accounts_removed":[]})",
       {"Individual|MSFT|14.0|7306.74|6000.0|1306.74", "Individual|SPAXX**|2000.0|2000.0|-|-",
        "Roth IRA|VTI|3.0|990.0|900.0|90.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Program program;
    EXPECT_EQ(program.import("import_fidelity_csvs", {program.file(c.file)}).dump(), c.answer);
    EXPECT_EQ(program.holdings(), c.holdings);
  }
}

TEST(BrokerLayouts, HistoryExportsOfEveryLayout) {
  struct Case {
    std::vector<std::string> files;
    Json accounts;
    Lines trades;
    Lines flows;
  };
  const Case cases[] = {
      // One account, " ($)" on the money columns, blank lines before the
      // header; the dividend is neither a trade nor a movement.
      {{"History_for_Account_X10000001.csv"},
       {"X10000001"},
       {"X10000001|-|2024-06-03|VTI|BUY|10.0|250.0|-2500.0",
        "X10000001|-|2024-06-20|VTI|SELL|-2.0|255.0|509.98"},
       {"X10000001|2024-06-10|deposit|3000.0|posted|ELECTRONIC FUNDS TRANSFER RECEIVED (Cash)"}},
      // One account, the names without " ($)".
      {{"History_for_Account_X10000002.csv"},
       {"X10000002"},
       {"X10000002|-|2026-12-01|MSFT|BUY|4.0|500.0|-2000.0"},
       {"X10000002|2026-12-05|withdrawal|-150.0|posted|DIRECT DEBIT INSURANCE CO (Cash)",
        "X10000002|2026-12-08|deposit|1200.0|processing|ELECTRONIC FUNDS TRANSFER RECEIVED "
        "(Cash)"}},
      // Every account in one file, in both forms: each row's account is its
      // own, never the "History" of the file name.
      {{"Accounts_History.csv", "Accounts_History (1).csv"},
       {"X10000001", "X10000001", "X10000002", "X10000002", "X10000003"},
       {"X10000001|Individual|2026-11-12|AAPL|BUY|2.0|230.0|-460.0",
        "X10000001|Individual|2026-12-02|VTI|BUY|5.0|330.0|-1650.0",
        "X10000002|Roth IRA|2026-12-03|BND|BUY|10.0|72.5|-725.0",
        "X10000001|Individual|2026-12-07|MSFT|SELL|-1.0|520.0|519.99"},
       {"X10000002|2026-11-13|deposit|250.0|posted|CHECK RECEIVED (Cash)",
        "X10000003|2026-12-04|deposit|5000.0|posted|ELECTRONIC FUNDS TRANSFER RECEIVED (Cash)"}},
      // The cash-management history: bare commas before the header,
      // "Security Description", eight deposits and debits, interest passed over.
      {{"History_for_Account_C10000004.csv"},
       {"C10000004"},
       {},
       {"C10000004|2026-11-01|deposit|2500.0|posted|DIRECT DEPOSIT PAYROLL (Cash)",
        "C10000004|2026-11-03|withdrawal|-120.0|posted|DIRECT DEBIT ELECTRIC CO (Cash)",
        "C10000004|2026-11-05|withdrawal|-800.0|posted|CHECK PAID 1001 (Cash)",
        "C10000004|2026-11-10|deposit|1000.0|posted|WIRE RECEIVED (Cash)",
        "C10000004|2026-11-15|deposit|2500.0|posted|DIRECT DEPOSIT PAYROLL (Cash)",
        "C10000004|2026-11-18|withdrawal|-60.0|posted|DIRECT DEBIT PHONE CO (Cash)",
        "C10000004|2026-11-20|withdrawal|-1500.0|posted|ELECTRONIC FUNDS TRANSFER PAID (Cash)",
        "C10000004|2026-11-25|withdrawal|-400.0|posted|WIRE PAID (Cash)"}},
      // Saved as UTF-16 with a byte-order mark and CR LF line ends.
      {{"History_for_Account_X10000005.csv"},
       {"X10000005"},
       {"X10000005|-|2026-10-01|IVV|BUY|1.0|600.0|-600.0"},
       {"X10000005|2026-10-02|deposit|1000.0|posted|ELECTRONIC FUNDS TRANSFER RECEIVED (Cash)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    Program program;
    std::vector<std::string> paths;
    for (const std::string& f : c.files) paths.push_back(program.file(f));
    const Json answer = program.import("import_transaction_csvs", paths);
    EXPECT_EQ(answer["accounts_processed"], c.accounts);
    EXPECT_EQ(answer["total_transactions_imported"], c.trades.size());
    EXPECT_EQ(answer["flows_imported"], c.flows.size());
    EXPECT_EQ(answer["rows_skipped"], 0);
    EXPECT_EQ(answer["files_skipped"], Json::array());
    EXPECT_EQ(program.trades(), c.trades);
    EXPECT_EQ(program.flows(), c.flows);
    // Again: every row is known by now.
    const Json again = program.import("import_transaction_csvs", paths);
    EXPECT_EQ(again["duplicates_skipped"], c.trades.size());
    EXPECT_EQ(again["flows_duplicates_skipped"], c.flows.size());
  }
}

// A file named after its account keeps the fingerprint its movements always
// had: the account, date, action, description and amount of the row.
TEST(BrokerLayouts, OneAccountFilesKeepTheirFingerprints) {
  Program program;
  program.import("import_transaction_csvs", {program.file("History_for_Account_X10000001.csv")});
  EXPECT_EQ(program.stored("SELECT source_fingerprint FROM cash_flows"),
            Lines{zarn::source_fingerprint("X10000001|2024-06-10|ELECTRONIC FUNDS TRANSFER "
                                           "RECEIVED (Cash)|No Description|3000.00")});
}

TEST(BrokerLayouts, FilesOfTheOtherKindAreNamedWithWhatTheyAre) {
  Program program;
  const std::string positions = program.file("Portfolio_Positions_Dec-17-2026.csv");
  const std::string history = program.file("History_for_Account_X10000002.csv");

  // Nothing of the kind asked for: refused, naming each file and why.
  EXPECT_EQ(program.error_of("import_transaction_csvs", {positions}),
            "core error: no transaction history in the chosen files: "
            "Portfolio_Positions_Dec-17-2026.csv: a positions export, to be imported under "
            "Import Latest CSVs");
  EXPECT_EQ(program.error_of("import_fidelity_csvs", {history}),
            "core error: no positions read from the chosen files: "
            "History_for_Account_X10000002.csv: a transaction history, to be imported under "
            "Import Transaction History");

  // The history of every account without its account column: no row is
  // given to an account called "History".
  const std::string all_accounts = (program.dir / "Accounts_History (2).csv").string();
  std::ofstream(all_accounts) << "Run Date,Action,Symbol,Price,Quantity,Amount,Settlement Date\n"
                                 "12/02/2026,YOU BOUGHT,VTI,330.00,5,-1650.00,12/04/2026\n";
  const Json unread = program.import("import_transaction_csvs", {all_accounts, history});
  EXPECT_EQ(unread["accounts_processed"], Json::array({"X10000002"}));
  EXPECT_EQ(unread["files_skipped"],
            Json::array({"Accounts_History (2).csv: no column Account Number, which a history of "
                         "every account needs"}));

  // All of First Steps' uploads at once: the positions are read, the history
  // is named as not read.
  const Json answer = program.import("import_fidelity_csvs", {positions, history});
  EXPECT_EQ(answer["holdings"], 3);
  EXPECT_EQ(answer["files_skipped"],
            Json::array({"History_for_Account_X10000002.csv: a transaction history, to be "
                         "imported under Import Transaction History"}));
}

// The broker's pending line, whatever its case and however short its row, is
// in the one total: the answer's, the list's and the snapshot's.
TEST(BrokerLayouts, ThePendingLineInEveryTotal) {
  struct Case {
    std::string file;
    double total;
    Lines listed;
  };
  const Case cases[] = {
      // 14 fields under a header of 16, in sentence case.
      {"Portfolio_Positions_Pending_Short.csv", 2100.0, {"VTI|3300.0", "Pending Activity|-1200.0"}},
      // At full width.
      {"Portfolio_Positions_Pending_Full.csv", 7700.0, {"BND|7200.0", "Pending Activity|500.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Program program;
    const Json answer = program.import("import_fidelity_csvs", {program.file(c.file)});
    EXPECT_DOUBLE_EQ(answer["total_value"].get<double>(), c.total);
    EXPECT_EQ(answer["holdings"], 1);
    EXPECT_EQ(answer["rows_skipped"], 0);
    EXPECT_EQ(program.listed(), c.listed);
    // The snapshot's rows: the holding and the pending line.
    EXPECT_EQ(program.snapshots(), Lines{"2026-12-17|" + Json(c.total).dump() + "|2"});
  }
}

// Each row of a file is read or named with its line and why; lines that are
// no data are neither.
TEST(BrokerLayouts, RowsThatCannotBeReadAreNamed) {
  Program program;
  const Json positions =
      program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_Broken_Rows.csv")});
  EXPECT_EQ(positions["rows_read"], 3);
  EXPECT_EQ(positions["rows_skipped"], 2);
  EXPECT_EQ(skipped(positions),
            (Lines{"Portfolio_Positions_Broken_Rows.csv:4:Individual:fewer fields than the header",
                   // Closed only by the quote that opens the last line.
                   "Portfolio_Positions_Broken_Rows.csv:6:Individual, BND:an unclosed quote from "
                   "here to line 9"}));
  // A quantity that does not read leaves the holding its value, and says so.
  EXPECT_EQ(positions["rows_noted"].size(), 1u);
  EXPECT_EQ(positions["rows_noted"][0]["reason"],
            "the quantity 'abc' is not a number, read as unknown");
  EXPECT_DOUBLE_EQ(positions["total_value"].get<double>(), 5220.0);

  const Json history = program.import("import_transaction_csvs",
                                      {program.file("History_for_Account_X10000007.csv")});
  EXPECT_EQ(history["rows_read"], 2);  // the purchase, and the dividend that is no trade
  EXPECT_EQ(history["rows_skipped"], 3);
  const std::string f = "History_for_Account_X10000007.csv:";
  EXPECT_EQ(skipped(history),
            (Lines{f + "6:11/28/2026, REINVESTMENT VANGUARD TOTAL BOND MARKET ETF (BND) (Cash), "
                       "BND:a reinvestment of a dividend, which is not read as a trade",
                   f + "7:12/01/2026, ELECTRONIC FUNDS TRANSFER RECEIVED (Cash):the value 'abc' "
                       "is not a number",
                   f + "8:12/02/2026, YOU SOLD VANGUARD TOTAL BOND MARKET ETF (BND) (Cash), "
                       "BND:fewer fields than the header"}));
  EXPECT_EQ(program.trades(), Lines{"X10000007|-|2026-11-03|BND|BUY|10.0|72.0|-720.0"});
}

// A file without a cost column gives holdings whose gain is unknown: null in
// every answer that carries a gain, and left out of every sum of gains.
TEST(BrokerLayouts, GainsOfAFileWithoutCostAreUnknown) {
  Program program;
  program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_No_Cost.csv"),
                                          program.file("Portfolio_Positions_Jun-30-2021.csv")});
  const auto call = [&](std::string_view command, const Json& args) {
    return Json::parse(program.caller.call(command, args));
  };

  // symbol|cost|gain|percent, then each account's gain, percent, cost and purchase price.
  Lines listed;
  for (const Json& row : call("get_portfolio_data", Json::object())) {
    std::string line = row["symbol"].get<std::string>() + "|" + row["totalCostBasis"].dump() + "|" +
                       row["totalGainLoss"].dump() + "|" + row["gainLossPercent"].dump();
    for (const Json& a : row["rows"]) {
      for (const char* field : {"gainLoss", "gainLossPercent", "costBasis", "purchasePrice"}) {
        line += "|" + a[field].get<std::string>();
      }
    }
    listed.push_back(line);
  }
  EXPECT_EQ(listed, (Lines{"AAPL|2000.0|1000.0|50.0|+$1,000.00|+50.00%|$2,000.00|$100.00",
                           "IVV|2100.0|-100.0|-4.76|\u2212$100.00|-4.76%|$2,100.00|$420.00",
                           "VXUS|null|null|null|--|--|--|--", "BND|null|null|null|--|--|--|--"}));

  // The import's snapshot, then the same date taken again from the holdings.
  const auto snapshot_gains = [&] {
    const Json history = call("get_portfolio_history", {{"days", nullptr}});
    const Json snapshot =
        call("get_snapshot_holdings", {{"snapshotId", history.back()["snapshot_id"]}});
    Lines out;
    for (const Json& h : snapshot["holdings"]) {
      out.push_back(h["symbol"].get<std::string>() + "|" + h["gainLossDollar"].dump() + "|" +
                    h["gainLossPercent"].dump());
    }
    return out;
  };
  const Lines gains{"AAPL|1000.0|50.0", "IVV|-100.0|-4.76", "VXUS|null|null", "BND|null|null"};
  EXPECT_EQ(snapshot_gains(), gains);
  call("create_snapshot", {{"snapshotDate", "2026-12-17"}});
  EXPECT_EQ(snapshot_gains(), gains);

  // A sleeve's return is that of its holdings with a cost: AAPL's 50 %.
  call("create_sleeve", {{"sleeveId", "s"}, {"name", "S"}});
  for (const char* symbol : {"VXUS", "AAPL"}) {
    call("add_symbol_to_sleeve", {{"sleeveId", "s"}, {"symbol", symbol}});
  }
  EXPECT_EQ(call("get_sleeve_performance_history", {{"sleeveId", "s"}}).dump(),
            R"([{"snapshotDate":"2026-12-17","totalValue":3000.0,"totalCostBasis":2000.0,)"
            R"("gainLossPercent":50.0,"isApproximate":0}])");
}

// Without a Cash Balance column the broker leaves every movement's settlement
// date empty: each is posted on its run date, so it enters the return.
TEST(BrokerLayouts, MovementsOfALayoutWithoutCashBalanceArePosted) {
  Program program;
  const Json answer = program.import("import_transaction_csvs",
                                     {program.file("History_for_Account_X10000006.csv")});
  EXPECT_EQ(answer["flows_imported"], 2);
  EXPECT_EQ(
      program.flows(),
      (Lines{"X10000006|2026-12-01|deposit|2500.0|posted|ELECTRONIC FUNDS TRANSFER RECEIVED "
             "(Cash)",
             "X10000006|2026-12-09|withdrawal|-120.5|posted|DIRECT DEBIT INSURANCE CO (Cash)"}));
  EXPECT_EQ(program.stored(
                "SELECT CAST(count(*) AS TEXT) FROM cash_flows WHERE included_in_performance = 1"),
            Lines{"2"});
}

TEST(BrokerLayouts, TheEarlierLayouts) {
  Program program;
  // "Cost Basis" and "Cost Basis Per Share", no "Cost Basis Total".
  const Json old =
      program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_Jun-30-2021.csv")});
  EXPECT_EQ(old["files_without_cost"], Json::array());
  EXPECT_EQ(program.holdings(), (Lines{"Individual - TOD|AAPL|20.0|3000.0|2000.0|1000.0",
                                       "Individual - TOD|IVV|5.0|2000.0|2100.0|-100.0"}));

  // No cost column at all: said once, and the gains are unknown.
  const Json no_cost =
      program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_No_Cost.csv")});
  EXPECT_EQ(no_cost["files_without_cost"], Json::array({"Portfolio_Positions_No_Cost.csv"}));
  EXPECT_EQ(program.holdings(),
            (Lines{"Rollover IRA|BND|10.0|720.0|-|-", "Rollover IRA|VXUS|30.0|1800.0|-|-"}));

  // The 2021 history of every account: the number ends `Account`.
  const Json history =
      program.import("import_transaction_csvs", {program.file("Accounts_History_2021.csv")});
  EXPECT_EQ(history["accounts_processed"], Json::array({"X10000008", "X10000009"}));
  EXPECT_EQ(skipped(history),
            Lines{"Accounts_History_2021.csv:7:06/08/2021, ELECTRONIC FUNDS TRANSFER RECEIVED "
                  "(Cash):no account number"});
  EXPECT_EQ(program.trades(),
            Lines{"X10000008|MY TACTICAL (taxable)|2021-06-01|IVV|BUY|2.0|420.0|-840.0"});
  EXPECT_EQ(program.flows(),
            (Lines{"X10000008|2021-06-04|deposit|1000.0|posted|ELECTRONIC FUNDS TRANSFER RECEIVED "
                   "(Cash)",
                   "X10000009|2021-06-07|deposit|300.0|posted|CHECK RECEIVED (Cash)"}));
}

// Monthly exports of one account picked at once are never added up: each
// date is its own snapshot, and the latest sets the holdings.
TEST(BrokerLayouts, ExportsOfOneAccountOnSeveralDates) {
  Program program;
  const Json answer =
      program.import("import_fidelity_csvs",
                     {program.file("Portfolio_Positions_Nov-30-2026.csv", day(2026, 11, 30)),
                      program.file("Portfolio_Positions_Dec-15-2026.csv", day(2026, 12, 15)),
                      program.file("Portfolio_Positions_Oct-31-2026.csv", day(2026, 10, 31))});
  EXPECT_DOUBLE_EQ(answer["total_value"].get<double>(), 18300.0);
  EXPECT_EQ(answer["holdings"], 2);
  EXPECT_EQ(program.snapshots(),
            (Lines{"2026-10-31|17000.0|2", "2026-11-30|14200.0|2", "2026-12-15|18300.0|2"}));
  EXPECT_EQ(program.holdings(), (Lines{"Joint WROS|SPAXX**|1800.0|1800.0|-|-",
                                       "Joint WROS|VTI|50.0|16500.0|15000.0|1500.0"}));
}

// An import that takes away the holdings of accounts not in its files names them.
TEST(BrokerLayouts, AccountsAnImportRemovesAreNamed) {
  Program program;
  program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_Jun-28-2024.csv")});
  const std::string brokerage = program.file("Portfolio_Positions_Pending_Short.csv");
  const Json answer = program.import("import_fidelity_csvs", {brokerage});
  EXPECT_EQ(answer["accounts_removed"], Json::array({"Individual", "Roth IRA"}));
  const Json again = program.import("import_fidelity_csvs", {brokerage});
  EXPECT_EQ(again["accounts_removed"], Json::array());
}

TEST(BrokerLayouts, AHistorySetOfNothingUsableIsRefused) {
  Program program;
  const std::string dividends = (program.dir / "History_for_Account_X10000010.csv").string();
  std::ofstream(dividends) << "Run Date,Action,Symbol,Quantity,Price,Amount,Settlement Date\n"
                              "12/02/2026,DIVIDEND RECEIVED VTI,VTI,0,,8.20,12/02/2026\n"
                              "12/02/2026,REINVESTMENT VTI,VTI,0.03,273.00,-8.20,\n";
  const std::string positions = program.file("Portfolio_Positions_Dec-17-2026.csv");
  EXPECT_EQ(program.error_of("import_transaction_csvs", {dividends, positions}),
            "core error: no trades or cash movements in the chosen files: "
            "History_for_Account_X10000010.csv: none of its rows could be read (1 skipped); "
            "Portfolio_Positions_Dec-17-2026.csv: a positions export, to be imported under Import "
            "Latest CSVs");
  EXPECT_EQ(program.trades(), Lines{});
}

// Every data row of every file of the corpus is read or named: counted here
// by lines, apart from the importer's reading.
TEST(BrokerLayouts, EveryDataRowIsReadOrSkipped) {
  for (const auto& entry : fs::directory_iterator(ZARN_BROKER_LAYOUTS_DIR)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string text = zarn::csv::read_csv_file(entry.path());
    std::size_t data_rows = 0;
    bool header_seen = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const bool no_data = line.starts_with('"') ||
                           line.find_first_not_of(", ") == std::string::npos ||
                           line.find(',') == std::string::npos;
      if (!header_seen) {
        header_seen = !no_data;
        continue;
      }
      if (no_data) continue;
      ++data_rows;
      // An unclosed quote runs to the end of the file: one row.
      if (std::ranges::count(line, '"') % 2 == 1) break;
    }
    Program program;
    const bool positions = name.starts_with("Portfolio_Positions");
    const Json answer = program.import(
        positions ? "import_fidelity_csvs" : "import_transaction_csvs", {program.file(name)});
    EXPECT_GT(data_rows, 0u);
    EXPECT_EQ(answer["rows_read"].get<std::size_t>() + answer["rows_skipped"].get<std::size_t>(),
              data_rows);
  }
}
