/*
 * Checks the base schema on databases held in memory: that applying it again alters nothing, that
 * its views compute the right figures, and that its constraints and trigger act. Each test opens
 * its own connection and applies the schema before inserting, so no rows carry over from one test
 * to another. Expected figures follow from the few rows a test inserts itself.
 */
#include "zarn/core/schema.hpp"

#include <gtest/gtest.h>

#include "zarn/testkit/test_db.hpp"

using zarn::db::Connection;
using zarn::db::Row;

namespace {

// Renders the whole schema as one text, so two states compare with a single equality. The inner
// query sorts by name to give a stable order. The coalesce matters because SQLite keeps a NULL sql
// for automatic indexes: joined with ||, a NULL would blank the entry, and group_concat would drop
// it.
std::string master(Connection& conn) {
  return conn.query_row<std::string>(
      "SELECT group_concat(type || ':' || name || ':' || coalesce(sql, ''), '\n') FROM "
      "(SELECT * FROM sqlite_master ORDER BY name)",
      {}, [](const Row& r) { return r.get_text(0); });
}

}  // namespace

TEST(BaseSchema, SecondRunChangesNothing) {
  Connection conn = zarn::testing::memory_db();
  zarn::apply_base_schema(conn);
  const std::string first = master(conn);
  zarn::apply_base_schema(conn);
  EXPECT_EQ(master(conn), first);
  // Names starting with sqlite_ are SQLite's own objects, such as automatic indexes, and stay out
  // of the counts.
  const auto count = [&](const char* type) {
    return conn.query_row<std::int64_t>(
        "SELECT count(*) FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%'", {type},
        [](const Row& r) { return r.get_i64(0); });
  };
  EXPECT_EQ(count("table"), 11);
  EXPECT_EQ(count("index"), 16);
  EXPECT_EQ(count("view"), 3);
  EXPECT_EQ(count("trigger"), 1);
}

TEST(BaseSchema, ViewsOnASmallFixture) {
  Connection conn = zarn::testing::memory_db();
  zarn::apply_base_schema(conn);
  conn.execute_batch(R"sql(
    INSERT INTO symbols(symbol, description, category) VALUES
      ('AAA', 'A corp', ' Growth'), ('BBB', 'B fund', 'growth'), ('IDLE', 'no holdings', NULL);
    INSERT INTO categories(name) VALUES ('Growth'), ('Empty');
    INSERT INTO holdings(symbol, account_name, quantity, cost_basis, current_value,
                         total_gain_loss_dollars) VALUES
      ('AAA', 'Brokerage', 10, 800, 1000, 200), ('AAA', 'IRA', 5, 400, 500, 100),
      ('BBB', 'IRA', 1, 600, 500, -100);
    INSERT INTO market_data(symbol, trailing_yield, yield_30_day_sec) VALUES ('AAA', 2.0, NULL);
  )sql");

  struct Summary {
    double value, cost, gain_pct, income;
    std::int64_t accounts;
  };
  const auto summary = [&](const char* symbol) {
    return conn.query_row<Summary>(
        "SELECT total_value, total_cost_basis, gain_loss_percent, "
        "estimated_annual_income_trailing, num_accounts FROM portfolio_summary WHERE symbol = ?1",
        {symbol}, [](const Row& r) {
          return Summary{r.get_double(0), r.get_double(1), r.get_double(2), r.get_double(3),
                         r.get_i64(4)};
        });
  };
  // AAA is held in two accounts: value 1000 + 500 = 1500, cost 800 + 400 = 1200, gain 300 / 1200 =
  // 25 percent. The yield of 2.0 is a percentage, so the income is 1500 * 0.02 = 30.
  const Summary aaa = summary("AAA");
  EXPECT_EQ(aaa.value, 1500);
  EXPECT_EQ(aaa.gain_pct, 25);
  EXPECT_EQ(aaa.income, 30);
  EXPECT_EQ(aaa.accounts, 2);
  // A symbol without holdings keeps its row in the view, with zeros; query_row would throw if the
  // row were absent.
  const Summary idle = summary("IDLE");
  EXPECT_EQ(idle.value, 0);
  EXPECT_EQ(idle.gain_pct, 0);
  EXPECT_EQ(idle.accounts, 0);

  // The query has no ORDER BY, so the expected order is the one the view delivers. The shares are
  // 1500 and 500 of 2000.
  const auto categories = conn.query_all<std::string>(
      "SELECT category || '=' || symbol_count || '/' || total_value || '/' || "
      "percent_of_portfolio FROM category_breakdown",
      {}, [](const Row& r) { return r.get_text(0); });
  // " Growth" trims to the category row "Growth"; "growth" differs in case.
  const std::vector<std::string> expected = {"Growth=1/1500.0/75.0", "growth=1/500.0/25.0",
                                             "Empty=0/0/0.0"};
  EXPECT_EQ(categories, expected);
}

TEST(BaseSchema, ConstraintsAndTrigger) {
  Connection conn = zarn::testing::memory_db();
  zarn::apply_base_schema(conn);
  conn.execute_batch(R"sql(
    INSERT INTO symbols(symbol, description) VALUES ('AAA', 'A');
    INSERT INTO sleeves(sleeve_id, name, updated_at) VALUES ('s1', 'One', '2000-01-01 00:00:00'),
                                                             ('s2', 'Two', '2000-01-01 00:00:00');
    INSERT INTO sleeve_symbols(sleeve_id, symbol) VALUES ('s1', 'AAA');
  )sql");
  EXPECT_THROW(conn.execute("INSERT INTO sleeve_symbols(sleeve_id, symbol) VALUES ('s2', 'AAA')"),
               zarn::db::Error);
  // REPLACE deletes the conflicting row first, so AAA moves from s1 to s2.
  conn.execute("INSERT OR REPLACE INTO sleeve_symbols(sleeve_id, symbol) VALUES ('s2', 'AAA')");
  conn.execute("UPDATE sleeves SET name = 'Uno' WHERE sleeve_id = 's1'");
  EXPECT_NE(conn.query_row<std::string>("SELECT updated_at FROM sleeves WHERE sleeve_id = 's1'", {},
                                        [](const Row& r) { return r.get_text(0); }),
            "2000-01-01 00:00:00");
  // The one remaining membership belongs to s2, so a count of 0 shows that deleting a sleeve takes
  // its members along.
  conn.execute("DELETE FROM sleeves WHERE sleeve_id = 's2'");
  EXPECT_EQ(conn.query_row<std::int64_t>("SELECT count(*) FROM sleeve_symbols", {},
                                         [](const Row& r) { return r.get_i64(0); }),
            0);
  const char* trade =
      "INSERT INTO transactions(order_date, settlement_date, symbol, quantity, price, "
      "action_type, account_id) VALUES ('2024-01-02', '2024-01-03', 'AAA', 1, 10, 'BUY', 'X1')";
  conn.execute(trade);
  EXPECT_THROW(conn.execute(trade), zarn::db::Error);
}
