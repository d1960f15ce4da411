#include <gtest/gtest.h>

#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/portfolio.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host;

namespace {

// Two exported symbols, a short position (a negative total, listed like any
// other holding), the broker's pending line (listed as no holding, below
// zero), and two that are not: a zero total and one without positions. BND has no cost, so no gain,
// whatever its row stores.
constexpr std::string_view kFixture = R"sql(
INSERT INTO symbols (symbol, description, category) VALUES
  ('VTI', 'Total Stock', 'Equity'), ('BND', 'Total Bond', NULL),
  ('ZERO', 'Zero', 'Equity'), ('NEG', 'Negative', NULL), ('NOPOS', 'No positions', NULL),
  ('Pending Activity', '', NULL);
INSERT INTO market_data (symbol, current_price, trailing_yield) VALUES ('VTI', 250, 1.5);
INSERT INTO holdings (symbol, account_name, quantity, cost_basis, current_value, last_price,
                      total_gain_loss_dollars, total_gain_loss_percent) VALUES
  ('VTI', 'Rollover IRA', 12.5, 2000, 3125.456, 250, 1125.456, 56.2728),
  ('VTI', 'Brokerage', 0, NULL, NULL, NULL, 0, 0),
  ('BND', 'Brokerage', 10, NULL, 100, -4.2, -7.05, -3.254),
  ('ZERO', 'Brokerage', 1, 1, 0, 0, 0, 0),
  ('NEG', 'Brokerage', 1, 1, -5, 0, 0, 0),
  ('Pending Activity', 'Brokerage', 0, NULL, -250, NULL, NULL, NULL);
)sql";

constexpr std::string_view kGolden =
    R"([{"symbol":"VTI","description":"Total Stock","category":"Equity","totalValue":3125.456,)"
    R"("totalQuantity":12.5,"totalCostBasis":2000.0,"totalGainLoss":1125.456,)"
    R"("gainLossPercent":56.27,"numAccounts":2,"current_price":250.0,"trailing_pe":null,)"
    R"("number_of_shares":null,"yield_30_day_sec":null,"yield_12_month_trailing":1.5,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":46.88,"rows":[)"
    R"({"account":"Rollover IRA","description":"Total Stock","currentValue":3125.46,)"
    R"("quantity":"12.500","lastPrice":"$250.00","gainLoss":"+$1,125.46",)"
    R"("gainLossPercent":"+56.27%","costBasis":"$2,000.00","purchasePrice":"$160.00"},)"
    R"({"account":"Brokerage","description":"Total Stock","currentValue":0.0,"quantity":"",)"
    R"("lastPrice":"--","gainLoss":"--","gainLossPercent":"--","costBasis":"--",)"
    R"("purchasePrice":"--"}],"pending":false},)"
    R"({"symbol":"BND","description":"Total Bond","category":"","totalValue":100.0,)"
    R"("totalQuantity":10.0,"totalCostBasis":null,"totalGainLoss":null,"gainLossPercent":null,)"
    R"("numAccounts":1,"current_price":null,"trailing_pe":null,"number_of_shares":null,)"
    R"("yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,"rows":[)"
    R"({"account":"Brokerage","description":"Total Bond","currentValue":100.0,)"
    R"("quantity":"10.000","lastPrice":"−$4.20","gainLoss":"--",)"
    R"("gainLossPercent":"--","costBasis":"--","purchasePrice":"--"}],"pending":false},)"
    R"({"symbol":"NEG","description":"Negative","category":"","totalValue":-5.0,)"
    R"("totalQuantity":1.0,"totalCostBasis":1.0,"totalGainLoss":0.0,"gainLossPercent":0.0,)"
    R"("numAccounts":1,"current_price":null,"trailing_pe":null,"number_of_shares":null,)"
    R"("yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,"rows":[)"
    R"({"account":"Brokerage","description":"Negative","currentValue":-5.0,)"
    R"("quantity":"1.000","lastPrice":"$0.00","gainLoss":"--","gainLossPercent":"+0.00%",)"
    R"("costBasis":"$1.00","purchasePrice":"$1.00"}],"pending":false},)"
    R"({"symbol":"Pending Activity","description":"","category":"","totalValue":-250.0,)"
    R"("totalQuantity":0.0,"totalCostBasis":null,"totalGainLoss":null,"gainLossPercent":null,)"
    R"("numAccounts":1,"current_price":null,"trailing_pe":null,"number_of_shares":null,)"
    R"("yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,"rows":[)"
    R"({"account":"Brokerage","description":"","currentValue":-250.0,"quantity":"",)"
    R"("lastPrice":"--","gainLoss":"--","gainLossPercent":"--","costBasis":"--",)"
    R"("purchasePrice":"--"}],"pending":true}])";

struct Databases : zarn::testing::ManagedDatabases {
  explicit Databases(bool with_fixture) {
    if (with_fixture) on_user([](zarn::db::Connection& c) { c.execute_batch(kFixture); });
  }
  std::string answer(std::optional<DataSource> source) {
    const auto rows = commands::get_portfolio_data(mgr, source);
    return json::text(rows);
  }
};

TEST(PortfolioData, HoldingRowsMatchTheirJsonForm) {
  Databases dbs(true);
  EXPECT_EQ(dbs.answer(std::nullopt), kGolden);
  EXPECT_EQ(dbs.answer(DataSource::Portfolio), kGolden);
  EXPECT_EQ(dbs.answer(DataSource::Demo), "[]");
}

TEST(PortfolioData, EmptyDatabaseAnswersEmptyList) {
  Databases dbs(false);
  EXPECT_EQ(dbs.answer(std::nullopt), "[]");
}

TEST(PortfolioData, StorageClassFaultsAreCoreErrors) {
  Databases dbs(true);
  dbs.on_user([](zarn::db::Connection& c) {
    c.execute_batch("UPDATE holdings SET last_price = 'n/a' WHERE symbol = 'BND'");
  });
  try {
    dbs.answer(std::nullopt);
    FAIL() << "exported a text price";
  } catch (const AppError& e) {
    EXPECT_TRUE(
        std::string(e.what()).starts_with("core error: database error: Invalid column type"))
        << e.what();
  }
}

TEST(PortfolioTexts, EdgeValues) {
  EXPECT_EQ(zarn::quantity_text(1e-10), "");
  EXPECT_EQ(zarn::quantity_text(-0.5), "-0.500");
  EXPECT_EQ(zarn::money_text(0), "$0.00");
  EXPECT_EQ(zarn::money_text(-0.001), "$0.00");
  EXPECT_EQ(zarn::money_text(80299), "$80,299.00");
  EXPECT_EQ(zarn::money_text(-1234567.891), "\u2212$1,234,567.89");
  EXPECT_EQ(zarn::money_text(999.999), "$1,000.00");
  EXPECT_EQ(zarn::signed_dollar_text(35419.43), "+$35,419.43");
  EXPECT_EQ(zarn::signed_dollar_text(-7.05), "\u2212$7.05");
  EXPECT_EQ(zarn::signed_dollar_text(0.004), "+$0.00");
  EXPECT_EQ(zarn::percent_text(-0.0), "-0.00%");
  EXPECT_EQ(zarn::round_cents(1234.5678), 1234.57);
  EXPECT_EQ(zarn::round_cents(-0.125), -0.13);
}

}  // namespace
