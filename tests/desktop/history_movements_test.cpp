// Small history files of our own, each showing one kind of movement, imported
// through the program's commands: every movement is taken by one rule, and
// the same files give the same flows by every road.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zarn/host/db/connection_manager.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace history_movements {

namespace fs = std::filesystem;
namespace kit = zarn::testing;
using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

constexpr zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(12),
                                  std::chrono::day(31)};

constexpr std::string_view kHeader =
    "Run Date,Action,Symbol,Description,Type,Quantity,Price ($),Commission ($),Fees ($),"
    "Accrued Interest ($),Amount ($),Cash Balance ($),Settlement Date\n";

struct Program {
  kit::TempDir dir;
  zarn::host::AppContext app = kit::start_program(dir / "data", kToday);
  kit::CommandCaller caller{app};

  // A history file of the given rows under the one-account header.
  std::string file(std::string_view name, std::string_view rows) {
    const fs::path path = dir / fs::path(name);
    std::ofstream(path) << kHeader << rows;
    return path.string();
  }

  Json call(std::string_view command, const Json& args) {
    return Json::parse(caller.call(command, args));
  }

  Json import(const std::vector<std::string>& paths) {
    return call("import_transaction_csvs", {{"csvPaths", paths}});
  }

  // "account|date|type|amount|status|description", oldest first.
  Lines flows() {
    Lines out;
    const Json listed = call("list_cash_flows", Json::object());
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
      const Json& f = *it;
      out.push_back(fmt::format("{}|{}|{}|{:.2f}|{}|{}", f["account_id"].get<std::string>(),
                                f["effective_date"].get<std::string>(),
                                f["flow_type"].get<std::string>(), f["amount"].get<double>(),
                                f["status"].get<std::string>(),
                                f["description"].get<std::string>()));
    }
    return out;
  }

  void snapshot(std::string_view date, double value) {
    zarn::host::with_connection(*app.conn_mgr, zarn::host::DataSource::Portfolio,
                                zarn::host::Access::Write, [&](zarn::db::Connection& conn) {
                                  conn.execute(
                                      "INSERT INTO portfolio_snapshots (snapshot_date, "
                                      "total_value, in_market_value, ballast_value, num_holdings) "
                                      "VALUES (?1, ?2, ?2, 0, 1)",
                                      {date, value});
                                });
  }
};

// The evening's download lists the transfer as processing; the next day's
// lists it posted, with the purchase both hold.
constexpr std::string_view kProcessingRows =
    "06/03/2024,YOU BOUGHT VANGUARD TOTAL STOCK MARKET ETF (VTI) (Cash),VTI,VANGUARD TOTAL "
    "STOCK MARKET ETF,Cash,10,250.00,,,,-2500.00,1250.40,06/05/2024\n"
    "06/10/2024,ELECTRONIC FUNDS TRANSFER RECEIVED (Cash),,No Description,Cash,,,,,,500.00,"
    "Processing,\n";
constexpr std::string_view kPostedRows =
    "06/03/2024,YOU BOUGHT VANGUARD TOTAL STOCK MARKET ETF (VTI) (Cash),VTI,VANGUARD TOTAL "
    "STOCK MARKET ETF,Cash,10,250.00,,,,-2500.00,1250.40,06/05/2024\n"
    "06/10/2024,ELECTRONIC FUNDS TRANSFER RECEIVED (Cash),,No Description,Cash,,,,,,500.00,"
    "1750.40,06/11/2024\n";

}  // namespace history_movements

using history_movements::Json;
using history_movements::Lines;
using history_movements::Program;

TEST(HistoryMovements, AProcessingTransferIsReplacedByItsPostedCopyOnEveryRoad) {
  const Lines one_flow = {
      "X1|2024-06-11|deposit|500.00|posted|ELECTRONIC FUNDS TRANSFER RECEIVED (Cash)"};
  using Road = std::vector<std::vector<int>>;  // the imports, each of files 0 (processing), 1
  for (const Road& road : {Road{{0, 1}}, Road{{1, 0}}, Road{{0}, {1}}, Road{{1}, {0}},
                           Road{{0}, {1}, {0}}, Road{{0}, {0, 1}}}) {
    Program program;
    const std::vector<std::string> files = {
        program.file("History_for_Account_X1.csv", history_movements::kProcessingRows),
        program.file("History_for_Account_X1 (1).csv", history_movements::kPostedRows)};
    std::int64_t imported = 0;
    for (const std::vector<int>& call : road) {
      std::vector<std::string> paths;
      for (const int f : call) paths.push_back(files[f]);
      imported += program.import(paths)["flows_imported"].get<std::int64_t>();
    }
    SCOPED_TRACE(testing::PrintToString(road));
    EXPECT_EQ(program.flows(), one_flow);
    // In one call the processing copy is a duplicate of the posted one.
    if (road.size() == 1) {
      EXPECT_EQ(imported, 1);
    }
  }
  // Alone, the processing copy is kept, out of the return until it posts.
  Program program;
  program.import({program.file("History_for_Account_X1.csv", history_movements::kProcessingRows)});
  EXPECT_EQ(program.flows(),
            Lines{"X1|2024-06-10|deposit|500.00|processing|ELECTRONIC FUNDS TRANSFER RECEIVED "
                  "(Cash)"});
}

// A retirement account pays two distributions with federal tax withheld, and
// moves money to another account three times on one day. Every one of these
// leaves the account, so its return counts none of them as a loss.
TEST(HistoryMovements, TransfersAndWithholdingLeaveTheAccountAsFlows) {
  Program program;
  const Json answer = program.import({program.file(
      "History_for_Account_R7.csv",
      "03/01/2024,NORMAL DISTR PARTIAL (Cash),,No Description,Cash,,,,,,-4298.60,10000.00,\n"
      "03/01/2024,FED TAX W/H FEDERAL TAX WITHHELD (Cash),,No Description,Cash,,,,,,-429.86,"
      "9570.14,\n"
      "05/15/2024,TRANSFERRED TO VS Z12345678 CONTRIBUTION CURRENT YEAR (Cash),,No "
      "Description,Cash,,,,,,-7000.00,2570.14,\n"
      "05/15/2024,TRANSFERRED TO VS Z12345678 (Cash),,No Description,Cash,,,,,,-500.00,2070.14,\n"
      "05/15/2024,TRANSFERRED TO VS CONTRA ACCOUNT (Cash),,No Description,Cash,,,,,,-70.14,"
      "2000.00,\n"
      "09/03/2024,NORMAL DISTR PARTIAL (Cash),,No Description,Cash,,,,,,-8538.80,12000.00,\n"
      "09/03/2024,FED TAX W/H FEDERAL TAX WITHHELD (Cash),,No Description,Cash,,,,,,-853.88,"
      "11146.12,\n"
      "09/30/2024,FOREIGN TAX PAID VANGUARD TOTAL INTL (Cash),,No Description,Cash,,,,,,-3.10,"
      "11143.02,\n")});
  EXPECT_EQ(answer["flows_imported"], 7);
  EXPECT_EQ(answer["rows_skipped"], 0);
  EXPECT_EQ(program.flows(),
            (Lines{"R7|2024-03-01|withdrawal|-4298.60|posted|NORMAL DISTR PARTIAL (Cash)",
                   "R7|2024-03-01|withdrawal|-429.86|posted|FED TAX W/H FEDERAL TAX WITHHELD "
                   "(Cash)",
                   "R7|2024-05-15|withdrawal|-7000.00|posted|TRANSFERRED TO VS Z12345678 "
                   "CONTRIBUTION CURRENT YEAR (Cash)",
                   "R7|2024-05-15|withdrawal|-500.00|posted|TRANSFERRED TO VS Z12345678 (Cash)",
                   "R7|2024-05-15|withdrawal|-70.14|posted|TRANSFERRED TO VS CONTRA ACCOUNT "
                   "(Cash)",
                   "R7|2024-09-03|withdrawal|-8538.80|posted|NORMAL DISTR PARTIAL (Cash)",
                   "R7|2024-09-03|withdrawal|-853.88|posted|FED TAX W/H FEDERAL TAX WITHHELD "
                   "(Cash)"}));

  // 100,000 at the start, 80,000 at the end: 21,691.28 left as flows, so the
  // account gained 1,691.28 (the tax paid abroad is the funds' own cost).
  program.snapshot("2024-01-01", 100000);
  program.snapshot("2024-12-31", 80000);
  const auto dietz = program.call("get_modified_dietz", nlohmann::ordered_json::object());
  EXPECT_NEAR(dietz["net_external_flows"].get<double>(), -21691.28, 0.005);
  EXPECT_NEAR(dietz["gain_ex_flows"].get<double>(), 1691.28, 0.005);
}

// Two accounts buy one fund on one day, at one quantity and price: two trades.
// Only the second purchase of the same account is its duplicate.
TEST(HistoryMovements, OneTradeOfTwoAccountsIsTwoTrades) {
  Program program;
  const std::string name = "Accounts_History_Same_Trade.csv";
  const std::filesystem::path path = program.dir / name;
  std::filesystem::copy_file(std::filesystem::path(ZARN_BROKER_LAYOUTS_DIR) / name, path);
  const auto answer = program.import({path.string()});
  EXPECT_EQ(answer["total_transactions_imported"], 2);
  EXPECT_EQ(answer["rows_skipped"], 1);
  EXPECT_EQ(answer["skipped_rows"][0]["line"], 6);
  EXPECT_EQ(answer["skipped_rows"][0]["reason"], "the same trade as line 5");
  const auto vti = program.call("get_transactions_for_symbol", {{"symbol", "VTI"}});
  ASSERT_EQ(vti.size(), 2u);
  EXPECT_NE(vti[0]["account_id"], vti[1]["account_id"]);
}
