/*
 * Drives the history commands by name with JSON text, from import through queries to cash flows
 * and the return calculation. One database set serves the whole test, so order matters: the
 * queries read the two imported trades, and the cash flow's id is carried from its creation to its
 * deletion.
 */
#include <gtest/gtest.h>

#include "error_of.hpp"
#include "table_caller.hpp"
#include "zarn/core/text/dates.hpp"

using namespace zarn::host;
using dispatch::Json;
using zarn::testing::error_of;

using zarn::testing::TableCaller;

TEST(HistoryCommandTable, BodiesDecodeTheirArguments) {
  TableCaller t;
  const std::string path = t.dbs.write("History_for_Account_Z9.csv",
                                       "Run Date,Symbol,Price ($),Quantity,Settlement Date\n"
                                       "01/05/2024,aapl,100,10,01/08/2024\n"
                                       "01/06/2024,AAPL,150,-4,01/09/2024\n");
  const Json imported = t.call("import_transaction_csvs", Json{{"csvPaths", {path}}}.dump());
  EXPECT_EQ(imported["total_transactions_imported"], 2);
  EXPECT_EQ(imported["import_date"], zarn::text::format_date(zarn::text::today_local()));
  // The lower-case symbol is merged with the upper-case one: 10 at 100 is 1000 bought, 4 at 150 is
  // 600 sold, and 10 - 4 leaves 6.
  EXPECT_EQ(t.call("get_net_flows_by_symbol",
                   R"({"startDate":"2024-01-01","endDate":"2024-01-31","source":null})")
                .dump(),
            R"([{"symbol":"AAPL","buyCost":1000.0,"sellProceeds":600.0,"netQuantity":6.0}])");
  // The end date is inclusive and compared with the run date: the trade of 01/05 counts although
  // it settles on 01/08.
  EXPECT_EQ(
      t.call("get_transactions_for_symbol", R"({"symbol":"AAPL","endDate":"2024-01-05"})").size(),
      1u);
  EXPECT_EQ(t.call("get_aggregated_transactions_for_symbol", R"({"symbol":"AAPL"})").size(), 2u);

  const Json flow = t.call(
      "add_manual_cash_flow",
      R"({"effectiveDate":"2024-01-16","amount":100,"flowType":"deposit","description":null})");
  // Sent as the integer 100, the amount comes back as a floating-point number.
  EXPECT_EQ(flow["amount"].dump(), "100.0");
  const std::string id = flow["id"].dump();
  EXPECT_TRUE(
      t.call("toggle_cash_flow_performance", R"({"id":)" + id + R"(,"included":false})").is_null());
  EXPECT_EQ(
      t.call("list_cash_flows", R"({"startDate":"2024-01-16"})")[0]["included_in_performance"],
      false);
  EXPECT_EQ(error_of([&] { t.call("delete_cash_flow", "{}"); }),
            "invalid args `id` for command `delete_cash_flow`: command delete_cash_flow missing "
            "required key id");
  EXPECT_TRUE(t.call("delete_cash_flow", R"({"id":)" + id + "}").is_null());
  // No snapshot was ever stored here, so the null `days` is accepted and the calculation itself
  // refuses.
  EXPECT_EQ(error_of([&] { t.call("get_modified_dietz", R"({"days":null,"source":"Demo"})"); }),
            "Need at least 2 snapshots to calculate performance");
}
