/*
 * Takes a host with no user database through its first import over HTTP, then through the reads
 * that must show the result. All steps share one host, so their order matters: the state is
 * `no_data` only before the import, and the portfolio, onboarding and snapshot checks rest on what
 * the import wrote. The last call checks that an import without files is refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "test_host_process.hpp"
#include "zarn/testkit/dated_file.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

using nlohmann::json;

// A first start on a clean profile, one positions export imported through
// the command, then the views the front-end loads next.
TEST(TestHostPositions, ImportFeedsPortfolioAndOnboarding) {
  TestHost host(TestHost::UserDb::Fresh);
  EXPECT_EQ(json::parse(host.ipc("get_onboarding_state").body).at("state"), "no_data");

  zarn::testing::TempDir files;
  const auto path = files / "Portfolio_Positions.csv";
  // Two rows worth 500 + 1000 = 1500, the total expected below. The second leaves quantity, price
  // and cost empty and still counts as a holding. The day given last comes back as
  // `snapshot_date`.
  zarn::testing::write_dated_file(
      path,
      "Account Name,Symbol,Description,Quantity,Last Price,Current Value,Cost Basis Total\n"
      "Individual,VTI,VANGUARD TOTAL STOCK,2,$250.00,\"$500.00\",$400.00\n"
      "Roth IRA,SPAXX**,HELD IN MONEY MARKET,,,\"$1,000.00\",\n",
      "2024-03-05 12:00:00");

  const auto imported =
      host.ipc("import_fidelity_csvs", json{{"csvPaths", {path.string()}}}.dump());
  ASSERT_EQ(imported.status, 200) << imported.body;
  EXPECT_EQ(imported.body,
            R"({"symbols":2,"holdings":2,"total_value":1500.0,"snapshot_created":true,)"
            R"("snapshot_date":"2024-03-05","rows_read":2,"rows_skipped":0,"skipped_rows":[],)"
            R"("amount_read":1500.0,"amount_skipped":0.0,"rows_noted":[],"files_skipped":[],)"
            R"("files_without_cost":[],"downloads_replaced":[],"accounts_kept":[]})");

  const json rows = json::parse(host.ipc("get_portfolio_data").body);
  ASSERT_EQ(rows.size(), 2u);
  std::string symbols;
  // The space after each symbol marks its end, so "VTI " is not found in a longer symbol that
  // merely begins with VTI, and the rows may come in any order.
  for (const json& row : rows) symbols += row.at("symbol").get<std::string>() + " ";
  EXPECT_NE(symbols.find("VTI "), std::string::npos);
  EXPECT_NE(symbols.find("SPAXX** "), std::string::npos);

  const json state = json::parse(host.ipc("get_onboarding_state").body);
  EXPECT_EQ(state.at("state"), "has_data");
  EXPECT_EQ(state.at("step_import_done"), true);
  EXPECT_EQ(state.at("step_structure_done"), false);

  const json summary = json::parse(host.ipc("get_snapshots_summary").body);
  EXPECT_EQ(summary.at("total_snapshots"), 1);
  EXPECT_EQ(summary.at("to_date"), "2024-03-05");

  const auto missing = host.ipc("import_fidelity_csvs", R"({"csvPaths":[]})");
  EXPECT_EQ(missing.status, 400);
  EXPECT_EQ(missing.body, "\"core error: no csv files found in directory\"");
}

}  // namespace
