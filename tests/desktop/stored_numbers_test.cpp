#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "table_caller.hpp"

namespace zarn::testing {
namespace {

using host::dispatch::Json;

// Texts that name no finite number, as a file might write them.
const std::vector<std::string> kNotFinite = {"nan", "-NaN", "inf", "Infinity", "1e400", "-1e400"};

// Every REAL value of every table, as "table.column=value", when it is not finite.
std::vector<std::string> non_finite_values(db::Connection& conn) {
  std::vector<std::string> out;
  const auto tables =
      conn.query_all<std::string>("SELECT name FROM sqlite_master WHERE type = 'table'", {},
                                  [](const db::Row& r) { return r.get_text(0); });
  for (const std::string& table : tables) {
    const auto columns =
        conn.query_all<std::string>("SELECT name FROM pragma_table_info(?1)", {table},
                                    [](const db::Row& r) { return r.get_text(0); });
    for (const std::string& column : columns) {
      const auto values =
          conn.query_all<double>("SELECT \"" + column + "\" FROM \"" + table +
                                     "\" WHERE typeof(\"" + column + "\") = 'real'",
                                 {}, [](const db::Row& r) { return r.get_double(0); });
      for (const double v : values) {
        if (!std::isfinite(v)) out.push_back(table + "." + column + "=" + std::to_string(v));
      }
    }
  }
  return out;
}

TEST(StoredNumbers, ImportsStoreOnlyFiniteNumbers) {
  TableCaller t;
  std::string positions =
      "Account Name,Symbol,Description,Quantity,Last Price,Current Value,Cost Basis Total,"
      "Total Gain/Loss Dollar,Total Gain/Loss Percent\n"
      "Individual,OK,Fund,1,$1,$1,$1,$0,0%\n";
  std::string history =
      "Run Date,Action,Symbol,Price ($),Quantity,Commission ($),Fees ($),Amount ($),"
      "Cash Balance ($),Settlement Date\n";
  std::string lookup = "Symbol,Description,number_of_shares,PE(TTM),Yield (TTM),current_price\n";
  std::string yields = "Symbol,Description,30-day SEC yield,12-month yield\n";
  for (std::size_t i = 0; i < kNotFinite.size(); ++i) {
    const std::string& n = kNotFinite[i];
    const std::string symbol = "S" + std::to_string(i);
    positions += "Individual," + symbol + ",Fund," + n + ",$" + n + ",$" + n + ",$" + n + ",$" + n +
                 "," + n + "%\n";
    history += "01/05/2024,YOU BOUGHT," + symbol + "," + n + ",5,,,-50,,01/08/2024\n";
    history += "01/05/2024,YOU BOUGHT," + symbol + ",10," + n + ",,,-50,,01/08/2024\n";
    history +=
        "01/05/2024,YOU BOUGHT," + symbol + ",10,5," + n + "," + n + "," + n + ",,01/08/2024\n";
    history += "01/05/2024,ELECTRONIC FUNDS TRANSFER RECEIVED,,,,,," + n + ",100,01/08/2024\n";
    history += "01/0" + std::to_string(i + 1) + "/2024,DIRECT DEPOSIT,,,,,,25," + n + ",\n";
    lookup += symbol + ",Fund," + n + "," + n + "," + n + "%,$" + n + "\n";
    yields += symbol + ",Fund," + n + "%," + n + "%\n";
  }

  const auto positions_path = t.dbs.write("positions.csv", positions);
  // Each row with a number that is not finite is named as left out.
  const Json positions_imported =
      t.call("import_fidelity_csvs", Json{{"csvPaths", {positions_path.string()}}}.dump());
  EXPECT_EQ(positions_imported["holdings"], 1);
  EXPECT_EQ(positions_imported["rows_skipped"], kNotFinite.size());
  const auto history_path = t.dbs.write("History_for_Account_Z1.csv", history);
  const Json imported =
      t.call("import_transaction_csvs", Json{{"csvPaths", {history_path.string()}}}.dump());
  // A trade stands on its quantity and a price or amount that reads: one of
  // each symbol's, its unreadable numbers unknown (the third row the same
  // trade as the first once its amount is read from the price).
  EXPECT_EQ(imported["total_transactions_imported"], kNotFinite.size());
  EXPECT_EQ(imported["duplicates_skipped"], 0);
  // Only the deposits with a readable amount remain, each still processing.
  EXPECT_EQ(imported["flows_imported"], kNotFinite.size());
  t.call("enrich_portfolio_with_categories",
         Json{{"lookupCsvPath", t.dbs.write("lookup.csv", lookup).string()}}.dump());
  t.call("import_yields_from_csv",
         Json{{"yieldsCsvPath", t.dbs.write("yields.csv", yields).string()}}.dump());

  t.dbs.on_user([](db::Connection& conn) {
    EXPECT_EQ(non_finite_values(conn), std::vector<std::string>{});
    EXPECT_EQ(conn.query_row<std::int64_t>("SELECT COUNT(*) FROM holdings", {},
                                           [](const db::Row& r) { return r.get_i64(0); }),
              1);
    EXPECT_EQ(
        conn.query_row<std::int64_t>("SELECT COUNT(*) FROM cash_flows WHERE status != 'processing'",
                                     {}, [](const db::Row& r) { return r.get_i64(0); }),
        0);
  });
}

}  // namespace
}  // namespace zarn::testing
