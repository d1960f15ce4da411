// The broker's export layouts, each a small file of its kind, imported
// through the program's own commands: what is stored must be what a reader of
// the file sees in it.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"
#include "zarn/core/fingerprint.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"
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
       R"("amount_read":6190.4,"amount_skipped":0.0,"rows_noted":[],"files_skipped":[],)"
       R"("files_without_cost":[],"downloads_replaced":[],"accounts_kept":[]})",
       {"Individual|SPAXX**|1250.4|1250.4|-|-", "Individual|VTI|10.0|2500.0|2000.0|500.0",
        "Roth IRA|BND|20.0|1440.0|1500.0|-60.0", "Roth IRA|VTI|4.0|1000.0|900.0|100.0"}},
      // Sentence case with a byte-order mark; MSFT's three amounts written
      // with unquoted thousands separators.
      {"Portfolio_Positions_Dec-17-2026.csv",
       R"({"symbols":3,"holdings":3,"total_value":10296.74,"snapshot_created":true,)"
       R"("snapshot_date":"2026-12-17","rows_read":3,"rows_skipped":0,"skipped_rows":[],)"
       R"("amount_read":10296.74,"amount_skipped":0.0,"rows_noted":[],"files_skipped":[],)"
       R"("files_without_cost":[],"downloads_replaced":[],"accounts_kept":[]})",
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
        call("get_snapshot_holdings", {{"snapshotId", history.front()["snapshot_id"]}});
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

  // A sleeve's return is that of its holdings with a cost: AAPL's 50 %, on
  // the 2021 file's date and, its account kept, on the other's.
  call("create_sleeve", {{"sleeveId", "s"}, {"name", "S"}});
  for (const char* symbol : {"VXUS", "AAPL"}) {
    call("add_symbol_to_sleeve", {{"sleeveId", "s"}, {"symbol", symbol}});
  }
  EXPECT_EQ(call("get_sleeve_performance_history", {{"sleeveId", "s"}}).dump(),
            R"([{"snapshotDate":"2021-06-30","totalValue":3000.0,"totalCostBasis":2000.0,)"
            R"("gainLossPercent":50.0,"isApproximate":0},)"
            R"({"snapshotDate":"2026-12-17","totalValue":3000.0,"totalCostBasis":2000.0,)"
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

  // No cost column at all: said once, and the gains are unknown; the account
  // the file does not hold is kept.
  const Json no_cost =
      program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_No_Cost.csv")});
  EXPECT_EQ(no_cost["files_without_cost"], Json::array({"Portfolio_Positions_No_Cost.csv"}));
  EXPECT_EQ(program.holdings(),
            (Lines{"Individual - TOD|AAPL|20.0|3000.0|2000.0|1000.0",
                   "Individual - TOD|IVV|5.0|2000.0|2100.0|-100.0",
                   "Rollover IRA|BND|10.0|720.0|-|-", "Rollover IRA|VXUS|30.0|1800.0|-|-"}));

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

// A history of dividends is read, though it holds nothing to store; a set
// of no history at all is refused, each file named with what it is.
TEST(BrokerLayouts, AHistorySetOfNothingUsableIsRefused) {
  Program program;
  const std::string dividends = (program.dir / "History_for_Account_X10000010.csv").string();
  std::ofstream(dividends) << "Run Date,Action,Symbol,Quantity,Price,Amount,Settlement Date\n"
                              "12/02/2026,DIVIDEND RECEIVED VTI,VTI,0,,8.20,12/02/2026\n"
                              "12/02/2026,REINVESTMENT VTI,VTI,0.03,273.00,-8.20,\n";
  const std::string positions = program.file("Portfolio_Positions_Dec-17-2026.csv");
  const Json answer = program.import("import_transaction_csvs", {dividends, positions});
  EXPECT_EQ(answer["rows_read"], 1);
  EXPECT_EQ(answer["amount_read"], 8.2);
  EXPECT_EQ(answer["rows_skipped"], 1);
  EXPECT_EQ(answer["files_skipped"],
            Json::array({"Portfolio_Positions_Dec-17-2026.csv: a positions export, to be imported "
                         "under Import Latest CSVs"}));
  EXPECT_EQ(program.trades(), Lines{});
  EXPECT_EQ(program.error_of("import_transaction_csvs", {positions}),
            "core error: no transaction history in the chosen files: "
            "Portfolio_Positions_Dec-17-2026.csv: a positions export, to be imported under Import "
            "Latest CSVs");
}

// Every data row of every file of the corpus is read or named: counted here
// by lines, apart from the importer's reading.
TEST(BrokerLayouts, EveryDataRowIsReadOrSkipped) {
  for (const auto& entry : fs::directory_iterator(ZARN_BROKER_LAYOUTS_DIR)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string text = zarn::csv::read_csv_file(entry.path());
    std::size_t data_rows = 0;
    std::string header;
    // A spreadsheet's re-save may separate its cells with semicolons.
    const char sep = std::ranges::count(text.substr(0, text.find('\n')), ';') >
                             std::ranges::count(text.substr(0, text.find('\n')), ',')
                         ? ';'
                         : ',';
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string first = zarn::text::to_lower(line.substr(0, line.find(sep)));
      const bool prose = line.find_first_of("0123456789") == std::string::npos &&
                         std::ranges::count(first, ' ') >= 5;
      // Titles, disclaimers, account lines above their rows ("Individual -
      // TOD...XXX123456,,,"), a header again, the file's own totals.
      const bool no_data = line.starts_with('"') ||
                           line.find_first_not_of(std::string(1, sep) + " ") == std::string::npos ||
                           line.find(sep) == std::string::npos ||
                           first.find("...") != std::string::npos || line == header ||
                           first.starts_with("account total") || first.starts_with("grand total") ||
                           prose;
      if (header.empty()) {
        if (!no_data) header = line;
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

namespace broker_layouts {

// "symbol|value" of each listed row, and their sum.
double listed_total(Program& program) {
  double total = 0;
  for (const Json& row : Json::parse(program.caller.call("get_portfolio_data", Json::object()))) {
    total += row["totalValue"].get<double>();
  }
  return total;
}

// The newest snapshot's total.
double snapshot_total(Program& program) {
  const Json history =
      Json::parse(program.caller.call("get_portfolio_history", {{"days", nullptr}}));
  return history.front()["total_value"].get<double>();
}

// The reason of each row the answer names, with its amount ("-" for none).
Lines named(const Json& rows) {
  Lines out;
  for (const Json& r : rows) {
    out.push_back(r["line"].dump() + ":" + r["row"].get<std::string>() + ":" +
                  r["reason"].get<std::string>() + ":" +
                  (r["amount"].is_null() ? "-" : r["amount"].dump()));
  }
  return out;
}

}  // namespace broker_layouts

using broker_layouts::listed_total;
using broker_layouts::named;
using broker_layouts::snapshot_total;

// Each file's own figures, as a reader of it sees them: the total the list,
// the snapshot and the answer tell, and what was left out named with its money.
TEST(BrokerLayouts, PositionsFilesTellTheirOwnTotal) {
  struct Case {
    std::vector<std::string> files;
    double total;
    Lines holdings;
    Lines left_out;
    double amount_skipped;
  };
  const Case cases[] = {
      // A short call is a holding with a negative value.
      {{"Portfolio_Positions_Short_Call.csv"},
       10500.0,
       {"Individual|-AAPL261218C250|-2.0|-600.0|-800.0|200.0",
        "Individual|AAPL|50.0|11100.0|10000.0|1100.0"},
       {},
       0.0},
      // A gain in accounting parentheses is a loss; a fund without a symbol is
      // known by its description; a row cut short after its quantity is named.
      {{"Portfolio_Positions_Unreadable_Fields.csv"},
       6025.85,
       {"Individual|CASH RESERVE|0.0|5000.0|-|-", "Individual|VZ|25.0|1025.85|1050.0|-24.15"},
       {"4:Individual, IBM, INTL BUSINESS MACHINES:no value for its 10 shares:-"},
       0.0},
      // Shares written with a thousands separator, as the broker writes them.
      {{"Portfolio_Positions_Fund_Shares.csv"},
       50015.03,
       {"Individual|FXAIX|2337.151|50015.03|40000.0|10015.03"},
       {},
       0.0},
      // Each account on a line of its own above its rows and its total; the
      // fund without a symbol counted in that total; the disclaimer no rows.
      {{"Portfolio_Positions_Account_Lines.csv"},
       50957.5,
       {"Individual - TOD|FID 500 INDEX POOL CL F|1000.0|20000.0|15000.0|5000.0",
        "Individual - TOD|SPAXX**|9517.5|9517.5|-|-",
        "Individual - TOD|VTI|50.0|20000.0|18000.0|2000.0",
        "Roth IRA|BND|20.0|1440.0|1500.0|-60.0"},
       {},
       0.0},
      // A spreadsheet's re-save with semicolons.
      {{"Portfolio_Positions_Semicolons.csv"},
       4050.0,
       {"Individual|SPAXX**|50.0|50.0|-|-", "Individual|VTI|10.0|4000.0|3500.0|500.0"},
       {},
       0.0},
      // Two accounts of one name stay two, told apart by their numbers.
      {{"Portfolio_Positions_Two_Roth.csv"},
       4950.0,
       {"ROTH IRA X20000003|VTI|10.0|3300.0|3000.0|300.0",
        "ROTH IRA X20000004|VTI|5.0|1650.0|1500.0|150.0"},
       {},
       0.0},
      // One column for both: the number is the last word.
      {{"Portfolio_Positions_Name_Number.csv"},
       2040.0,
       {"Individual - TOD|VTI|4.0|1320.0|1200.0|120.0", "ROTH IRA|BND|10.0|720.0|700.0|20.0"},
       {},
       0.0},
      // No cost column, but the gains the broker states.
      {{"Portfolio_Positions_Stated_Gain.csv"},
       2520.0,
       {"Rollover IRA|BND|10.0|720.0|470.0|250.0", "Rollover IRA|VXUS|30.0|1800.0|1300.0|500.0"},
       {},
       0.0},
      // Two downloads of one account on one day, in either order: the later one.
      {{"Portfolio_Positions_Joint_Dec_Morning.csv", "Portfolio_Positions_Joint_Dec_Evening.csv"},
       40150.0,
       {"Joint WROS|SPAXX**|100.0|100.0|-|-", "Joint WROS|VTI|120.0|40050.0|36000.0|4050.0"},
       {"2:Joint WROS, VTI, VANGUARD TOTAL STOCK MARKET ETF:replaced by "
        "Portfolio_Positions_Joint_Dec_Evening.csv, a later download of 2026-12-17:39600.0",
        "3:Joint WROS, SPAXX**, HELD IN MONEY MARKET:replaced by "
        "Portfolio_Positions_Joint_Dec_Evening.csv, a later download of 2026-12-17:100.0"},
       39700.0},
      // A layout without numbers is of the account its name has in the other.
      {{"Portfolio_Positions_Joint_Dec_Unnumbered.csv",
        "Portfolio_Positions_Joint_Dec_Evening.csv"},
       40150.0,
       {"Joint WROS|SPAXX**|100.0|100.0|-|-", "Joint WROS|VTI|120.0|40050.0|36000.0|4050.0"},
       {"2:Joint WROS, VTI, VANGUARD TOTAL STOCK MARKET ETF:replaced by "
        "Portfolio_Positions_Joint_Dec_Evening.csv, a later download of 2026-12-17:39600.0",
        "3:Joint WROS, SPAXX**, HELD IN MONEY MARKET:replaced by "
        "Portfolio_Positions_Joint_Dec_Evening.csv, a later download of 2026-12-17:100.0"},
       39700.0},
      {{"Portfolio_Positions_Joint_Dec_Evening.csv", "Portfolio_Positions_Joint_Dec_Morning.csv"},
       40150.0,
       {"Joint WROS|SPAXX**|100.0|100.0|-|-", "Joint WROS|VTI|120.0|40050.0|36000.0|4050.0"},
       {"2:Joint WROS, VTI, VANGUARD TOTAL STOCK MARKET ETF:replaced by "
        "Portfolio_Positions_Joint_Dec_Evening.csv, a later download of 2026-12-17:39600.0",
        "3:Joint WROS, SPAXX**, HELD IN MONEY MARKET:replaced by "
        "Portfolio_Positions_Joint_Dec_Evening.csv, a later download of 2026-12-17:100.0"},
       39700.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    Program program;
    std::vector<std::string> paths;
    for (const std::string& f : c.files) paths.push_back(program.file(f));
    const Json answer = program.import("import_fidelity_csvs", paths);
    EXPECT_NEAR(answer["total_value"].get<double>(), c.total, 1e-9);
    EXPECT_NEAR(listed_total(program), c.total, 1e-9);
    EXPECT_NEAR(snapshot_total(program), c.total, 1e-9);
    EXPECT_EQ(program.holdings(), c.holdings);
    EXPECT_EQ(named(answer["skipped_rows"]), c.left_out);
    EXPECT_NEAR(answer["amount_skipped"].get<double>(), c.amount_skipped, 1e-9);
    EXPECT_EQ(answer["files_without_cost"], Json::array());
  }
}

// Monthly exports copied on one day share one file time: each is dated by
// its own download line, never added into one snapshot.
TEST(BrokerLayouts, ExportsCopiedOnOneDayKeepTheirOwnDates) {
  Program program;
  const Json answer = program.import("import_fidelity_csvs",
                                     {program.file("Portfolio_Positions_Joint_Oct.csv"),
                                      program.file("Portfolio_Positions_Joint_Dec_Morning.csv"),
                                      program.file("Portfolio_Positions_Joint_Nov.csv")});
  EXPECT_EQ(answer["snapshot_date"], "2026-12-17");
  EXPECT_DOUBLE_EQ(answer["total_value"].get<double>(), 39700.0);
  EXPECT_EQ(program.snapshots(),
            (Lines{"2026-10-30|38000.0|2", "2026-11-30|38300.0|2", "2026-12-17|39700.0|2"}));
  EXPECT_DOUBLE_EQ(listed_total(program), 39700.0);
}

// A health savings account's and a retirement account's histories: the money
// moved in and out are flows; every other row is a trade, income, or named.
TEST(BrokerLayouts, RetirementHistoriesTellTheirFlowsAndNameTheRest) {
  Program program;
  const Json hsa = program.import("import_transaction_csvs",
                                  {program.file("History_for_Account_H20000009.csv")});
  EXPECT_EQ(hsa["flows_imported"], 2);
  EXPECT_EQ(program.flows(),
            (Lines{"H20000009|2026-11-02|deposit|50.0|posted|PARTIC CONTR CURRENT YEAR",
                   "H20000009|2026-11-20|withdrawal|-20.0|posted|NORMAL DISTR PARTIAL"}));

  const Json roth = program.import("import_transaction_csvs",
                                   {program.file("History_for_Account_R20000010.csv")});
  // Dashed dates and two-digit years; trades without a settlement date
  // settle on their run date; an amount in parentheses is paid.
  EXPECT_EQ(program.trades(), (Lines{"R20000010|-|2026-03-02|VTI|BUY|10.0|330.0|-3300.0",
                                     "R20000010|-|2026-03-05|-AAPL260320C250|SELL|-2.0|3.0|599.3",
                                     "R20000010|-|2026-03-06|VIG|BUY|10.0|185.0|-1850.0",
                                     "R20000010|-|2026-03-10|VTI|BUY|1.0|330.0|-330.0"}));
  EXPECT_EQ(
      program.stored("SELECT account_id || '|' || effective_date || '|' || flow_type || '|' || "
                     "amount FROM cash_flows WHERE account_id = 'R20000010' ORDER BY "
                     "effective_date"),
      (Lines{"R20000010|2026-03-01|deposit|7500.0", "R20000010|2026-03-16|withdrawal|-500.0"}));
  EXPECT_EQ(
      named(roth["skipped_rows"]),
      (Lines{"6:03/09/2026, YOU BOUGHT FIDELITY 500 INDEX FUND (FXAIX) (Cash), FXAIX:no "
             "quantity:-7468.5",
             "8:03/10/2026, YOU BOUGHT VANGUARD TOTAL STOCK MARKET ETF (VTI) (Cash), VTI:the same "
             "trade as line 7:-330.0",
             "10:03/15/2026, JOURNALED GOODWILL ADJUSTMENT (Cash):not taken as a flow: a cash "
             "movement of no known kind:25.0"}));
  EXPECT_NEAR(roth["amount_skipped"].get<double>(), -7773.5, 1e-9);
}

namespace broker_layouts {

// The money a reader of a broker file sees in its data rows: each position's
// value (or its quantity times its price), each history row's amount, read
// under its header (a row cut short holds what it has). A row that a stray
// quote runs on from, or that has more fields than its header, shows none.
double money_of_rows(const fs::path& path, bool positions) {
  const std::string text = zarn::csv::read_csv_file(path);
  zarn::csv::Reader reader(zarn::csv::strip_bom(text));
  const auto name_of = [](std::string_view cell) {
    std::string name = zarn::text::to_lower(zarn::text::trim(cell));
    if (name.ends_with(" ($)")) name.resize(name.size() - 4);
    return name;
  };
  std::vector<std::string> header;
  while (auto record = reader.next()) {
    for (const std::string& cell : record->fields) {
      if (name_of(cell) == (positions ? "symbol" : "run date")) header = record->fields;
    }
    if (!header.empty()) break;
  }
  const auto column = [&](std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (name_of(header[i]) == name) return std::optional(i);
    }
    return std::optional<std::size_t>();
  };
  const auto value = column(positions ? "current value" : "amount");
  const auto quantity = column("quantity");
  const auto price = column("last price");
  double money = 0;
  while (auto record = reader.next()) {
    if (!zarn::csv::is_data(*record) || record->unclosed_quote ||
        record->last_line > record->line) {
      continue;
    }
    // The file's own sums are no rows of money.
    const std::string first = zarn::text::to_lower(zarn::text::trim(record->fields.front()));
    if (first.starts_with("account total") || first.starts_with("grand total")) continue;
    std::vector<std::string> fields = record->fields;
    if (fields.size() > header.size()) {
      if (!positions) continue;
      auto realigned = zarn::csv_import::realign_long_row(fields, header.size());
      if (!realigned) continue;
      fields = std::move(*realigned);
    }
    const auto read = [&](std::optional<std::size_t> at) {
      return at && *at < fields.size() ? zarn::text::parse_money_text(fields[*at]) : std::nullopt;
    };
    if (const auto v = read(value)) {
      money += *v;
    } else if (positions && read(quantity) && read(price)) {
      money += *read(quantity) * *read(price);
    }
  }
  return money;
}

// What the page and the answers say of one imported positions file set: every
// total told the same, and every dollar of the rows read or named.
void expect_one_total(Program& program, const Json& answer, double money_of_files) {
  const double total = answer["total_value"].get<double>();
  EXPECT_NEAR(answer["amount_read"].get<double>(), total, 0.005);
  EXPECT_NEAR(listed_total(program), total, 0.005);
  EXPECT_NEAR(snapshot_total(program), total, 0.005);
  EXPECT_NEAR(money_of_files,
              answer["amount_read"].get<double>() + answer["amount_skipped"].get<double>(), 0.005);
}

// The money of the rows an answer names as duplicates of a trade while no
// trade of their own account, date, symbol, quantity and price is stored:
// such a row is lost, not accounted for.
double money_of_unstored_duplicates(Program& program, const fs::path& path, const Json& answer) {
  std::set<std::uint64_t> lines;
  for (const Json& r : answer["skipped_rows"]) {
    if (r["reason"].get<std::string>().starts_with("the same trade as line")) {
      lines.insert(r["line"].get<std::uint64_t>());
    }
  }
  const std::string text = zarn::csv::read_csv_file(path);
  zarn::csv::HistoryReader reader(text);
  double money = 0;
  while (const zarn::csv::TransactionRecord* record = reader.next()) {
    if (!lines.contains(reader.line())) continue;
    const std::string account = record->account_number.empty()
                                    ? zarn::csv::account_id_from_filename(path)
                                    : record->account_number;
    const auto trade = zarn::csv::trade_from_record(*record, account);
    if (!trade) continue;
    const auto stored = zarn::host::with_connection(
        *program.app.conn_mgr, zarn::host::DataSource::Portfolio, zarn::host::Access::Read,
        [&](Connection& conn) {
          return conn.query_row<std::int64_t>(
              "SELECT count(*) FROM transactions WHERE account_id = ?1 AND order_date = ?2 AND "
              "symbol = ?3 AND quantity = ?4 AND price = ?5",
              {trade->account_id, trade->order_date, trade->symbol, trade->quantity, trade->price},
              [](const Row& r) { return r.get_i64(0); });
        });
    if (stored == 0) money += trade->amount;
  }
  return money;
}

// A positions file of random rows of every kind, and the money of its rows.
struct GeneratedFile {
  std::string text;
  double money = 0;
};

GeneratedFile generated_positions(std::mt19937& random) {
  GeneratedFile file{.text =
                         "Account Number,Account Name,Symbol,Description,Quantity,"
                         "Last Price,Current Value,Total Gain/Loss Dollar,Cost Basis Total\n",
                     .money = 0};
  std::uniform_int_distribution<int> kind(0, 7);
  std::uniform_int_distribution<int> cents(1, 5'000'000);
  std::uniform_int_distribution<int> shares(1, 300);
  const int rows = std::uniform_int_distribution<int>(1, 12)(random);
  for (int i = 0; i < rows; ++i) {
    const std::string account = i % 3 == 0 ? "Z1,Individual" : "Z2,Roth IRA";
    const std::string symbol = "S" + std::to_string(i);
    const double value = cents(random) / 100.0;
    const int quantity = shares(random);
    const std::string money = zarn::text::format_fixed(value, 2);
    switch (kind(random)) {
      case 0:  // a holding
        file.text +=
            fmt::format("{},{},Fund,{},$1.00,${},+$1.00,$1.00\n", account, symbol, quantity, money);
        file.money += value;
        break;
      case 1:  // a short position
        file.text += fmt::format("{},-{}C,Call,-{},$1.00,-${},($2.00),$3.00\n", account, symbol,
                                 quantity, money);
        file.money -= value;
        break;
      case 2:  // the pending line
        file.text += fmt::format("{},Pending activity,,,,(${})\n", account, money);
        file.money -= value;
        break;
      case 3:  // money without a symbol
        file.text += fmt::format("{},,Cash reserve,,,${},,\n", account, money);
        file.money += value;
        break;
      case 4:  // cut short after its quantity
        file.text += fmt::format("{},{},Fund,{}\n", account, symbol, quantity);
        break;
      case 5:  // a gain and a cost that do not read
        file.text +=
            fmt::format("{},{},Fund,{},$2.00,${},n/a,??\n", account, symbol, quantity, money);
        file.money += value;
        break;
      case 6:  // no value, but a quantity and a price
        file.text += fmt::format("{},{},Fund,{},$2.50,,,\n", account, symbol, quantity);
        file.money += quantity * 2.5;
        break;
      default:  // cash
        file.text += fmt::format("{},SPAXX**,Money market,,,${},,\n", account, money);
        file.money += value;
        break;
    }
  }
  return file;
}

}  // namespace broker_layouts

using broker_layouts::expect_one_total;
using broker_layouts::generated_positions;
using broker_layouts::money_of_rows;

// Every dollar of every file of the corpus is read or named, and the list,
// the snapshot and the answer tell one total.
TEST(BrokerLayouts, EveryDollarOfTheCorpusIsReadOrNamed) {
  for (const auto& entry : fs::directory_iterator(ZARN_BROKER_LAYOUTS_DIR)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const bool positions = name.starts_with("Portfolio_Positions");
    Program program;
    const Json answer = program.import(
        positions ? "import_fidelity_csvs" : "import_transaction_csvs", {program.file(name)});
    const double money = money_of_rows(entry.path(), positions);
    if (positions) {
      expect_one_total(program, answer, money);
    } else {
      // A duplicate is accounted for only where its twin was stored.
      EXPECT_NEAR(money,
                  answer["amount_read"].get<double>() + answer["amount_skipped"].get<double>() -
                      broker_layouts::money_of_unstored_duplicates(program, entry.path(), answer),
                  0.005);
    }
  }
}

TEST(BrokerLayouts, EveryDollarOfGeneratedFilesIsReadOrNamed) {
  std::mt19937 random(20261217);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const broker_layouts::GeneratedFile file = generated_positions(random);
    Program program;
    const fs::path path = program.dir / "Portfolio_Positions_Generated.csv";
    std::ofstream(path) << file.text;
    Json answer;
    try {
      answer = program.import("import_fidelity_csvs", {path.string()});
    } catch (const std::runtime_error&) {
      // A file of rows none of which can be kept is refused, naming them.
      EXPECT_NE(program.error_of("import_fidelity_csvs", {path.string()}).find("none of its rows"),
                std::string::npos);
      continue;
    }
    EXPECT_NEAR(money_of_rows(path, true), file.money, 0.005);
    expect_one_total(program, answer, file.money);
  }
}

// The same downloads give one portfolio whether imported in one call or one
// at a time in any order: each account's latest download of a date, and an
// account a file does not hold kept as its own download gave it.
TEST(BrokerLayouts, TheSameDownloadsGiveOnePortfolioByEveryRoad) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    double total;  // of the newest snapshot, which the list tells too
    Lines snapshots;
  };
  const Case cases[] = {
      {"each account downloaded on its own",
       {"Portfolio_Positions_Individual_Dec-18.csv", "Portfolio_Positions_Roth_Dec-18.csv"},
       12000.0,
       {"2026-12-18|12000.0|2"}},
      {"all accounts, then one of them again later that evening",
       {"Portfolio_Positions_All_Dec-19.csv", "Portfolio_Positions_Roth_Dec-19.csv"},
       4050.0,
       {"2026-12-19|4050.0|2"}},
      {"two downloads of one evening",
       {"Portfolio_Positions_Evening_0915.csv", "Portfolio_Positions_Evening_1005.csv"},
       4050.0,
       {"2026-12-17|4050.0|1"}},
      // Of one moment, the download whose content fingerprint sorts last.
      {"two downloads of one moment",
       {"Portfolio_Positions_Evening_1005_Again.csv", "Portfolio_Positions_Evening_1005.csv"},
       4010.0,
       {"2026-12-17|4010.0|1"}},
      {"one account on two days, the other on the first",
       {"Portfolio_Positions_Individual_Dec-18.csv", "Portfolio_Positions_Roth_Dec-18.csv",
        "Portfolio_Positions_Roth_Dec-19.csv"},
       13100.0,
       {"2026-12-18|12000.0|2", "2026-12-19|13100.0|1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order = c.files;
    std::ranges::sort(order);
    do {
      for (const bool at_once : {true, false}) {
        SCOPED_TRACE(fmt::format("{}: {} {}", c.what, fmt::join(order, ", "),
                                 at_once ? "in one call" : "one at a time"));
        Program program;
        std::vector<std::string> paths;
        for (const std::string& f : order) paths.push_back(program.file(f));
        Json answer;
        if (at_once) {
          answer = program.import("import_fidelity_csvs", paths);
        } else {
          for (const std::string& path : paths)
            answer = program.import("import_fidelity_csvs", {path});
        }
        EXPECT_NEAR(listed_total(program), c.total, 1e-9);
        EXPECT_NEAR(snapshot_total(program), c.total, 1e-9);
        EXPECT_EQ(program.snapshots(), c.snapshots);
      }
    } while (std::ranges::next_permutation(order).found);
  }
}

// What an import did, in its answer: the downloads it replaced or that
// replace its own, and the accounts it kept.
TEST(BrokerLayouts, AnImportSaysWhatItReplacedAndKept) {
  Program program;
  const std::string all = program.file("Portfolio_Positions_All_Dec-19.csv");
  program.import("import_fidelity_csvs", {all});
  const Json later =
      program.import("import_fidelity_csvs", {program.file("Portfolio_Positions_Roth_Dec-19.csv")});
  EXPECT_EQ(later["downloads_replaced"],
            Json::parse(R"([{"file":"Portfolio_Positions_All_Dec-19.csv","account":"Roth IRA",)"
                        R"("date":"2026-12-19","by":"Portfolio_Positions_Roth_Dec-19.csv",)"
                        R"("same_moment":false}])"));
  EXPECT_EQ(later["accounts_kept"],
            Json::parse(R"([{"account":"Individual","date":"2026-12-19",)"
                        R"("file":"Portfolio_Positions_All_Dec-19.csv"}])"));
  const Json again = program.import("import_fidelity_csvs", {all});
  EXPECT_EQ(again["downloads_replaced"],
            Json::parse(R"([{"file":"Portfolio_Positions_All_Dec-19.csv","account":"Roth IRA",)"
                        R"("date":"2026-12-19","by":"Portfolio_Positions_Roth_Dec-19.csv",)"
                        R"("same_moment":false}])"));
  EXPECT_EQ(again["accounts_kept"],
            Json::parse(R"([{"account":"Roth IRA","date":"2026-12-19",)"
                        R"("file":"Portfolio_Positions_Roth_Dec-19.csv"}])"));
  EXPECT_EQ(named(again["skipped_rows"]),
            (Lines{"3:Roth IRA, VTI, VANGUARD TOTAL STOCK MARKET ETF:replaced by "
                   "Portfolio_Positions_Roth_Dec-19.csv, a later download of 2026-12-19:2900.0"}));
}
