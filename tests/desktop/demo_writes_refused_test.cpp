/*
 * Hands every command in a table the source "Demo" and expects the same refusal text from each, so
 * the refusal cannot depend on the command or its arguments. The two CSV files are really written
 * and the symbol VTI is seeded first, which leaves the demo source as the reason a call is turned
 * down. A final count over four tables shows that no call left a row or a category behind.
 */
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"

namespace zarn::testing {
namespace {

// Every writing command of the catalog families refuses the demo database
// before it touches either database, whatever its arguments hold.
TEST(CatalogCommands, DemoWritesAreRefused) {
  CatalogDatabases db;
  db.seed_demo("INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total');");
  const auto yields =
      db.write("y.csv", "Symbol,Description,30-day SEC yield,12-month yield\nVTI,T,1,2\n");
  const auto lookup = db.write("l.csv",
                               "Symbol,Description,Category,number_of_shares,PE(TTM),Yield (TTM),"
                               "current_price\nVTI,T,Growth,1,2,3,4\n");
  const std::pair<const char*, nlohmann::ordered_json> calls[] = {
      {"import_yields_from_csv", {{"yieldsCsvPath", yields.string()}}},
      {"enrich_portfolio_with_categories", {{"lookupCsvPath", lookup.string()}}},
      {"update_market_data_fields", {{"updates", nlohmann::ordered_json::array()}}},
      {"create_category", {{"name", "Growth"}}},
      {"rename_category", {{"oldCategory", "Growth"}, {"newCategory", "Value"}}},
      {"delete_category", {{"name", "Growth"}}},
      {"update_symbol_category", {{"symbol", "VTI"}, {"newCategory", "Growth"}}},
      {"reset_categories", nlohmann::ordered_json::object()},
      {"add_cashlike_inclusion", {{"symbol", "VTI"}}},
      {"remove_cashlike_inclusion", {{"symbol", "VTI"}}},
      {"set_account_alias", {{"input", {{"account_id", "Z1"}, {"display_name", "IRA"}}}}},
      {"set_account_alias", {{"input", {{"account_id", "Z1"}, {"display_name", ""}}}}},
      {"delete_account_alias", {{"accountId", "Z1"}}},
  };
  // Each pair is copied out of the const array, because "source" is added to its arguments before
  // the call.
  for (auto [command, args] : calls) {
    args["source"] = "Demo";
    EXPECT_EQ(db.call(command, args.dump()), "demo portfolio is read-only") << command;
  }
  // No count can be negative, so a sum of "0" means that each of the four is zero.
  EXPECT_EQ(db.value("SELECT (SELECT COUNT(*) FROM categories) + (SELECT COUNT(*) FROM "
                     "market_data) + (SELECT COUNT(*) FROM cashlike_inclusions) + "
                     "(SELECT COUNT(*) FROM symbols WHERE category IS NOT NULL)"),
            "0");
}

}  // namespace
}  // namespace zarn::testing
