#include <gtest/gtest.h>

#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/portfolio.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host;

namespace {

// Three held symbols, a short position (listed with its negative value), the
// broker's pending line (listed as no holding, below zero), and two that are
// not listed: a zero total and one without positions. BND has no cost, so no
// gain, whatever its row stores; the cash position's cost is its value.
constexpr std::string_view kFixture = R"sql(
INSERT INTO symbols (symbol, description, category) VALUES
  ('VTI', 'Total Stock', 'Equity'), ('BND', 'Total Bond', NULL),
  ('ZERO', 'Zero', 'Equity'), ('SHRT', 'Sold short', NULL), ('NOPOS', 'No positions', NULL),
  ('SPAXX**', 'Money market', 'Cash'), ('Pending Activity', '', NULL);
INSERT INTO market_data (symbol, current_price, trailing_yield) VALUES ('VTI', 250, 1.5);
INSERT INTO holdings (symbol, account_name, quantity, cost_basis, current_value, last_price,
                      total_gain_loss_dollars, total_gain_loss_percent) VALUES
  ('VTI', 'Rollover IRA', 12.5, 2000, 3125.456, 250, 1125.456, 56.2728),
  ('VTI', 'Brokerage', 0, NULL, NULL, NULL, 0, 0),
  ('BND', 'Brokerage', 10, NULL, 100, -4.2, -7.05, -3.254),
  ('ZERO', 'Brokerage', 1, 1, 0, 0, 0, 0),
  ('SHRT', 'Brokerage', -2, NULL, -80, 40, NULL, NULL),
  ('SPAXX**', 'Brokerage', 5150, NULL, 5150, 1, NULL, NULL),
  ('Pending Activity', 'Brokerage', 0, NULL, -250, NULL, NULL, NULL);
)sql";

constexpr std::string_view kGolden =
    R"([{"symbol":"SPAXX**","description":"Money market","category":"Cash",)"
    R"("totalValue":5150.0,"totalQuantity":5150.0,"totalCostBasis":5150.0,"totalGainLoss":0.0,)"
    R"("gainLossPercent":0.0,"numAccounts":1,"current_price":null,"trailing_pe":null,)"
    R"("number_of_shares":null,"yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,)"
    R"("rows":[{"account":"Brokerage","description":"Money market","currentValue":5150.0,)"
    R"("quantity":"5,150","lastPrice":"$1.00","gainLoss":"$0.00","gainLossPercent":"+0.00%",)"
    R"("costBasis":"$5,150.00","purchasePrice":"$1.00"}],"pending":false,"cash":true},)"
    R"({"symbol":"VTI","description":"Total Stock","category":"Equity","totalValue":3125.456,)"
    R"("totalQuantity":12.5,"totalCostBasis":2000.0,"totalGainLoss":1125.456,)"
    R"("gainLossPercent":56.27,"numAccounts":2,"current_price":250.0,"trailing_pe":null,)"
    R"("number_of_shares":null,"yield_30_day_sec":null,"yield_12_month_trailing":1.5,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":46.88,)"
    R"("rows":[{"account":"Rollover IRA","description":"Total Stock","currentValue":3125.46,)"
    R"("quantity":"12.5","lastPrice":"$250.00","gainLoss":"+$1,125.46",)"
    R"("gainLossPercent":"+56.27%","costBasis":"$2,000.00","purchasePrice":"$160.00"},)"
    R"({"account":"Brokerage","description":"Total Stock","currentValue":0.0,"quantity":"",)"
    R"("lastPrice":"--","gainLoss":"--","gainLossPercent":"--","costBasis":"--",)"
    R"("purchasePrice":"--"}],"pending":false,"cash":false},{"symbol":"BND",)"
    R"("description":"Total Bond","category":"","totalValue":100.0,"totalQuantity":10.0,)"
    R"("totalCostBasis":null,"totalGainLoss":null,"gainLossPercent":null,"numAccounts":1,)"
    R"("current_price":null,"trailing_pe":null,"number_of_shares":null,)"
    R"("yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,)"
    R"("rows":[{"account":"Brokerage","description":"Total Bond","currentValue":100.0,)"
    R"("quantity":"10","lastPrice":"−$4.20","gainLoss":"--","gainLossPercent":"--",)"
    R"("costBasis":"--","purchasePrice":"--"}],"pending":false,"cash":false},{"symbol":"SHRT",)"
    R"("description":"Sold short","category":"","totalValue":-80.0,"totalQuantity":-2.0,)"
    R"("totalCostBasis":null,"totalGainLoss":null,"gainLossPercent":null,"numAccounts":1,)"
    R"("current_price":null,"trailing_pe":null,"number_of_shares":null,)"
    R"("yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,)"
    R"("rows":[{"account":"Brokerage","description":"Sold short","currentValue":-80.0,)"
    R"("quantity":"-2","lastPrice":"$40.00","gainLoss":"--","gainLossPercent":"--",)"
    R"("costBasis":"--","purchasePrice":"--"}],"pending":false,"cash":false},)"
    R"({"symbol":"Pending Activity","description":"","category":"","totalValue":-250.0,)"
    R"("totalQuantity":0.0,"totalCostBasis":null,"totalGainLoss":null,"gainLossPercent":null,)"
    R"("numAccounts":1,"current_price":null,"trailing_pe":null,"number_of_shares":null,)"
    R"("yield_30_day_sec":null,"yield_12_month_trailing":null,)"
    R"("estimatedAnnualIncome_high":0.0,"estimatedAnnualIncome_low":0.0,)"
    R"("rows":[{"account":"Brokerage","description":"","currentValue":-250.0,"quantity":"",)"
    R"("lastPrice":"--","gainLoss":"--","gainLossPercent":"--","costBasis":"--",)"
    R"("purchasePrice":"--"}],"pending":true,"cash":false}])";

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
  EXPECT_EQ(zarn::quantity_text(-0.5), "-0.5");
  EXPECT_EQ(zarn::quantity_text(5150), "5,150");
  EXPECT_EQ(zarn::quantity_text(1234567.1254), "1,234,567.125");
  EXPECT_EQ(zarn::money_text(0), "$0.00");
  EXPECT_EQ(zarn::money_text(-0.001), "$0.00");
  EXPECT_EQ(zarn::money_text(80299), "$80,299.00");
  EXPECT_EQ(zarn::money_text(-1234567.891), "\u2212$1,234,567.89");
  EXPECT_EQ(zarn::money_text(999.999), "$1,000.00");
  EXPECT_EQ(zarn::signed_dollar_text(35419.43), "+$35,419.43");
  EXPECT_EQ(zarn::signed_dollar_text(-7.05), "\u2212$7.05");
  EXPECT_EQ(zarn::signed_dollar_text(0.004), "$0.00");
  EXPECT_EQ(zarn::signed_dollar_text(-0.0), "$0.00");
  EXPECT_EQ(zarn::percent_text(-0.0), "-0.00%");
  EXPECT_EQ(zarn::round_cents(1234.5678), 1234.57);
  EXPECT_EQ(zarn::round_cents(-0.125), -0.13);
}

}  // namespace
