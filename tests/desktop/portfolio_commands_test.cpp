/*
 * Seeds a user database, runs get_portfolio_data on it and checks the JSON that comes out, then
 * checks the number formatters on their own. The fixture goes in through on_user, answer() turns
 * the command's rows into JSON text, and the tests either parse that text or compare it whole.
 * Each test builds its own databases, so a row spoiled in one cannot reach another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

struct Databases : zarn::testing::ManagedDatabases {
  explicit Databases(bool with_fixture) {
    if (with_fixture) on_user([](zarn::db::Connection& c) { c.execute_batch(kFixture); });
  }
  // Passes the source on unchanged, so an absent source reaches the command as absent and its
  // choice of database is tested too.
  std::string answer(std::optional<DataSource> source) {
    const auto rows = commands::get_portfolio_data(mgr, source);
    return json::text(rows);
  }
};

// What each listed symbol answers, in the list's order (by value, the pending
// line last); the answer's whole form is the recorded answers' business.
struct Listed {
  std::string_view symbol;
  // The sum over the symbol's accounts: VTI has 3125.456 in one and NULL in the other, and the
  // NULL adds nothing.
  double total_value;
  std::optional<double> gain;  // none: unknown
  // Compared with the first account row only; for VTI that is the Rollover IRA, not the Brokerage
  // position of no shares.
  std::string_view first_account_gain;
  bool pending;
  bool cash;
};

TEST(PortfolioData, ListsEveryHoldingWithItsKnownGainsOnly) {
  Databases dbs(true);
  // Values fall from 5150 to -250. ZERO and NOPOS are left out here, so listing either one fails
  // the size check. VTI's gain is 3125.456 - 2000 = 1125.456.
  const std::vector<Listed> expected = {
      {"SPAXX**", 5150, 0.0, "$0.00", false, true},
      {"VTI", 3125.456, 1125.456, "+$1,125.46", false, false},
      {"BND", 100, std::nullopt, "--", false, false},
      {"SHRT", -80, std::nullopt, "--", false, false},
      {"Pending Activity", -250, std::nullopt, "--", true, false},
  };
  for (const std::optional<DataSource> source :
       {std::optional<DataSource>{}, std::optional{DataSource::Portfolio}}) {
    const nlohmann::json rows = nlohmann::json::parse(dbs.answer(source));
    // Must stop the test on a mismatch: the loop indexes a const array, where reading past the end
    // is undefined.
    ASSERT_EQ(rows.size(), expected.size()) << rows.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const nlohmann::json& row = rows[i];
      const Listed& want = expected[i];
      SCOPED_TRACE(want.symbol);
      EXPECT_EQ(row["symbol"], want.symbol);
      // The number stays unrounded (3125.456); only the texts are rounded to cents.
      EXPECT_NEAR(row["totalValue"].get<double>(), want.total_value, 1e-9);
      if (want.gain) {
        EXPECT_NEAR(row["totalGainLoss"].get<double>(), *want.gain, 1e-9);
      } else {
        // An unknown gain has to be null, since 0 is a real answer, the one the cash position
        // gives.
        EXPECT_TRUE(row["totalGainLoss"].is_null()) << row.dump();
      }
      EXPECT_EQ(row["rows"][0]["gainLoss"], want.first_account_gain);
      EXPECT_EQ(row["pending"], want.pending);
      EXPECT_EQ(row["cash"], want.cash);
    }
  }
  // A position of no shares is listed under its symbol with nothing to say.
  const nlohmann::json vti = nlohmann::json::parse(dbs.answer(std::nullopt))[1];
  // The NULL value reads as 0.0, while the gains stored as 0 still show as dashes. Parsed JSON is
  // compared, so the order of keys does not matter.
  EXPECT_EQ(vti["rows"][1],
            nlohmann::json::parse(R"({"account":"Brokerage",)"
                                  R"("description":"Total Stock","currentValue":0.0,)"
                                  R"("quantity":"","lastPrice":"--","gainLoss":"--",)"
                                  R"("gainLossPercent":"--","costBasis":"--",)"
                                  R"("purchasePrice":"--"})"));
  // The fixture is written to the user database alone, so the demo source has nothing to list.
  EXPECT_EQ(dbs.answer(DataSource::Demo), "[]");
}

TEST(PortfolioData, EmptyDatabaseAnswersEmptyList) {
  Databases dbs(false);
  EXPECT_EQ(dbs.answer(std::nullopt), "[]");
}

TEST(PortfolioData, StorageClassFaultsAreCoreErrors) {
  Databases dbs(true);
  dbs.on_user([](zarn::db::Connection& c) {
    // SQLite keeps text that does not look like a number as text, even in a numeric column, so the
    // update succeeds and the fault appears only when the price is read.
    c.execute_batch("UPDATE holdings SET last_price = 'n/a' WHERE symbol = 'BND'");
  });
  try {
    dbs.answer(std::nullopt);
    // Reached only if nothing was thrown; without it a silent export would pass the test.
    FAIL() << "exported a text price";
  } catch (const AppError& e) {
    EXPECT_TRUE(
        std::string(e.what()).starts_with("core error: database error: Invalid column type"))
        << e.what();
  }
}

TEST(PortfolioTexts, EdgeValues) {
  // A quantity too small to show becomes an empty text, not "0".
  EXPECT_EQ(zarn::quantity_text(1e-10), "");
  EXPECT_EQ(zarn::quantity_text(-0.5), "-0.5");
  EXPECT_EQ(zarn::quantity_text(5150), "5,150");
  // At most three decimals are kept, and trailing zeros go: 5150 has no decimal point at all.
  EXPECT_EQ(zarn::quantity_text(1234567.1254), "1,234,567.125");
  EXPECT_EQ(zarn::money_text(0), "$0.00");
  // The sign is decided after rounding, so an amount that rounds to zero shows no minus.
  EXPECT_EQ(zarn::money_text(-0.001), "$0.00");
  EXPECT_EQ(zarn::money_text(80299), "$80,299.00");
  // Money takes the typographic minus U+2212, while quantities and percentages keep the ASCII
  // hyphen.
  EXPECT_EQ(zarn::money_text(-1234567.891), "\u2212$1,234,567.89");
  // Rounding carries into a new digit group, so the separators must be placed after it.
  EXPECT_EQ(zarn::money_text(999.999), "$1,000.00");
  EXPECT_EQ(zarn::signed_dollar_text(35419.43), "+$35,419.43");
  EXPECT_EQ(zarn::signed_dollar_text(-7.05), "\u2212$7.05");
  EXPECT_EQ(zarn::signed_dollar_text(0.004), "$0.00");
  EXPECT_EQ(zarn::signed_dollar_text(-0.0), "$0.00");
  // Unlike the money texts, a percentage keeps the sign of negative zero.
  EXPECT_EQ(zarn::percent_text(-0.0), "-0.00%");
  EXPECT_EQ(zarn::round_cents(1234.5678), 1234.57);
  // 0.125 is exact in binary, so this is a true tie: it goes away from zero, where rounding half
  // to even would give -0.12.
  EXPECT_EQ(zarn::round_cents(-0.125), -0.13);
}

}  // namespace
