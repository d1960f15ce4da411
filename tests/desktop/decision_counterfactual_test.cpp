/*
 * Compares what sold shares would be worth today, had they been kept, with what the money became
 * instead. The fixture records trades and prices, confirms decisions through the ledger and values
 * them as of one fixed day. A security decision is measured by the shares it bought, a cash
 * decision by the cash it kept. Where a price or an amount is lacking, the results that depend on
 * it are absent rather than zero.
 */
#include <gtest/gtest.h>

#include "decisions_test_support.hpp"
#include "error_of.hpp"
#include "zarn/host/commands/allocation_decisions/counterfactual.hpp"
#include "zarn/host/commands/allocation_decisions/ledger.hpp"
#include "zarn/host/json/writer.hpp"

using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::host::DataSource;
using zarn::testing::DecisionDatabases;
using zarn::testing::error_of;

namespace {

// Passed in as today, so the open days do not depend on when the tests run: from 2024-06-01 to
// this day is 29.
constexpr zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(6),
                                  std::chrono::day(30)};

// The databases are built first, as the base, so the member initialisers can already record
// trades, in the order they are declared. The constructor body adds the prices afterwards.
struct Valuation : DecisionDatabases {
  std::int64_t aaa1 = trade("2024-03-01", "AAA", "SELL", 10, 100);
  std::int64_t aaa2 = trade("2024-03-02", "AAA", "SELL", 5, 120);
  std::int64_t bbb = trade("2024-03-02", "BBB", "SELL", 4, 50);
  std::int64_t ccc = trade("2024-03-02", "CCC", "SELL", 1, 10);
  std::int64_t fff = trade("2024-03-02", "FFF", "SELL", 1, 10);
  std::int64_t ddd = trade("2024-03-05", "DDD", "BUY", 8, 100);
  std::int64_t eee = trade("2024-03-05", "EEE", "BUY", 2, 100);

  // Each symbol stands for one price situation: AAA is held and has both a market price and a
  // stored close, BBB is not held and has two closes, CCC is held but its market price is NULL,
  // and DDD and EEE have market prices only. FFF gets no price at all, so adding one here would
  // break the test of missing prices.
  Valuation() {
    holding("AAA");
    market_price("AAA", 30);
    stored_close("AAA", "2024-06-29", 99);
    stored_close("BBB", "2024-06-01", 40);
    stored_close("BBB", "2024-06-20", 45);
    holding("CCC");
    market_price("CCC", std::nullopt);
    stored_close("CCC", "2024-06-20", 12);
    market_price("DDD", 110);
    market_price("EEE", 90);
  }

  // Confirms through the ledger, so its rules apply here too: a trade's attributed amounts, over
  // the confirmed decisions together, must stay within what it brought or cost. AAA's second sale
  // brought 5 * 120 = 600, and a test can attribute that 600 only once.
  std::int64_t decide(std::vector<ConfirmLegInput> legs, std::string type = "security",
                      std::optional<std::string> idle_start = std::nullopt) {
    ConfirmDecisionInput in;
    in.account_id = "Z1234";
    in.legs = std::move(legs);
    in.destination_type = std::move(type);
    in.idle_start = std::move(idle_start);
    return confirm_allocation_decision(mgr, in, std::nullopt);
  }

  CounterfactualResult value(std::int64_t id) {
    return get_counterfactual(mgr, id, std::nullopt, kToday);
  }
};

}  // namespace

// The two AAA legs merge into one source: 500 of 1000 is 5 shares, 600 of 600 is 5 more, and 10
// shares at 30 make 300. BBB adds 4 * 45 = 180, so keeping the shares would give 480. The
// purchases are worth 4 * 110 + 2 * 90 = 620, a gain of 140, which is 29.17% of 480.
TEST(Counterfactual, SecurityDecisionAgainstHeldSales) {
  Valuation db;
  // Half of the first AAA sale and all of the second: 10 shares; all of BBB.
  const std::int64_t id = db.decide({{db.aaa1, "source", 500},
                                     {db.aaa2, "source", 600},
                                     {db.bbb, "source", 200},
                                     {db.ddd, "destination", 400},
                                     {db.eee, "destination", 200}});
  // A fixed fetch time makes the whole JSON comparable. It is stored with a space and no zone, and
  // comes back with a `T` and an explicit UTC offset.
  db.on_user([](zarn::db::Connection& conn) {
    conn.execute("UPDATE counterfactual_prices SET fetched_at = '2024-06-25 14:05:09'");
  });
  // AAA is held: its market price wins over the newer stored close. BBB is
  // not: its latest stored close. Actual: 4 DDD at 110 and 2 EEE at 90. Each
  // says when its newest stored close was fetched.
  EXPECT_EQ(zarn::host::json::text(db.value(id)),
            R"({"decision_id":)" + std::to_string(id) +
                R"(,"destination_type":"security","sources":[)"
                R"({"symbol":"AAA","attributed_shares":10.0,"attributed_capital":1100.0,)"
                R"("current_price":30.0,"price_needed":false,"counterfactual_value":300.0,)"
                R"("price_fetched_at":"2024-06-25T14:05:09+00:00"},)"
                R"({"symbol":"BBB","attributed_shares":4.0,"attributed_capital":200.0,)"
                R"("current_price":45.0,"price_needed":false,"counterfactual_value":180.0,)"
                R"("price_fetched_at":"2024-06-25T14:05:09+00:00"}],)"
                R"("actual_value":620.0,"decision_delta":140.0,)"
                R"("decision_delta_percent":29.166666666666668,"price_needed_symbols":[],)"
                R"("days_open":null})");
}

TEST(Counterfactual, MissingPricesAndUnvaluedDestinations) {
  Valuation db;
  // CCC is held with a NULL market price: its stored close is used. FFF has no price.
  const std::int64_t id =
      db.decide({{db.ccc, "source", 10}, {db.fff, "source", 10}, {db.eee, "destination", 100}});
  const CounterfactualResult r = db.value(id);
  // Stops the test before the sources are indexed below.
  ASSERT_EQ(r.sources.size(), 2u);
  EXPECT_EQ(r.sources[0].current_price, 12);
  EXPECT_TRUE(r.sources[1].price_needed);
  // No price means no value for this source; a zero would read as a total loss.
  EXPECT_FALSE(r.sources[1].counterfactual_value);
  EXPECT_EQ(r.price_needed_symbols, std::vector<std::string>{"FFF"});
  // Half of the EEE purchase, 100 of 200, is 1 share at 90.
  EXPECT_EQ(r.actual_value, 90);
  // The actual value is known, but one unpriced source is enough to leave the difference open.
  EXPECT_FALSE(r.decision_delta);
  EXPECT_FALSE(r.decision_delta_percent);

  // A destination without market data leaves the actual value unknown.
  const std::int64_t ggg = db.trade("2024-03-06", "GGG", "BUY", 1, 10);
  const CounterfactualResult unvalued =
      db.value(db.decide({{db.aaa2, "source", 600}, {ggg, "destination", 10}}));
  EXPECT_FALSE(unvalued.actual_value);
  EXPECT_FALSE(unvalued.decision_delta);

  // An unknown id is an error, unlike a decision that merely lacks prices.
  EXPECT_EQ(error_of([&] { db.value(999); }), "database error: Query returned no rows");
}

TEST(Counterfactual, CashDecisions) {
  Valuation db;
  struct Case {
    std::optional<std::string> idle_start;
    std::vector<ConfirmLegInput> legs;
    std::optional<std::int64_t> days_open;
    std::optional<double> actual;
    std::optional<double> delta_percent;
  };
  // The sale of 600 was 5 AAA shares, now worth 5 * 30 = 150, so the cash is ahead by 450, or
  // 300%. An idle start after today or none at all gives 0 open days, text that is no date gives
  // the marker kUnparsedDays, and a decision without legs has no value to compare.
  const std::vector<Case> cases = {
      {"2024-06-01", {{db.aaa2, "source", 600}}, 29, 600, 300},
      {"2024-07-15", {{db.aaa2, "source", 600}}, 0, 600, 300},
      {std::nullopt, {{db.aaa2, "source", 600}}, 0, 600, 300},
      {"June 1", {{db.aaa2, "source", 600}}, kUnparsedDays, 600, 300},
      {"2024-06-01", {}, 29, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::int64_t decision = db.decide(c.legs, "cash", c.idle_start);
    const CounterfactualResult r = db.value(decision);
    EXPECT_EQ(r.destination_type, "cash");
    EXPECT_EQ(r.days_open, c.days_open) << c.idle_start.value_or("null");
    EXPECT_EQ(r.actual_value, c.actual) << c.idle_start.value_or("null");
    EXPECT_EQ(r.decision_delta_percent, c.delta_percent) << c.idle_start.value_or("null");
    // Each case attributes the whole sale: the next one needs it back.
    delete_allocation_decision(db.mgr, decision, std::nullopt);
  }
  // A leg of nothing, stored before such legs were refused, values as no capital.
  const std::int64_t id = db.decide({}, "cash", "2024-06-01");
  // Written straight into the table, because confirming a leg with an amount of 0 is refused.
  db.on_user([&](Connection& conn) {
    conn.execute(
        "INSERT INTO allocation_decision_legs (decision_id, transaction_id, role, "
        "amount_attributed) VALUES (?1, ?2, 'source', 0)",
        {id, db.aaa2});
  });
  const CounterfactualResult nothing = db.value(id);
  EXPECT_FALSE(nothing.actual_value);
  EXPECT_FALSE(nothing.decision_delta_percent);
}

// The dismissed decision lies between the two confirmed ones and must not appear in the result,
// which keeps the order in which they were confirmed.
TEST(Counterfactual, EveryConfirmedDecisionInOneRead) {
  Valuation db;
  const std::int64_t security = db.decide({{db.bbb, "source", 200}, {db.ddd, "destination", 400}});
  ConfirmDecisionInput dismissed;
  dismissed.account_id = "Z1234";
  dismissed.legs = {{db.ccc, "source", 10}};
  dismiss_proposal(db.mgr, dismissed, std::nullopt);
  const std::int64_t cash = db.decide({{db.aaa2, "source", 600}}, "cash", "2024-06-01");

  const std::vector<CounterfactualResult> all = get_counterfactuals(db.mgr, std::nullopt, kToday);
  ASSERT_EQ(all.size(), 2u);
  // Compared as JSON text, so reading many decisions must give the same fields and numbers as
  // reading each one alone.
  EXPECT_EQ(zarn::host::json::text(all[0]), zarn::host::json::text(db.value(security)));
  EXPECT_EQ(zarn::host::json::text(all[1]), zarn::host::json::text(db.value(cash)));
  // The demo source does not see the decisions stored for the user.
  EXPECT_TRUE(get_counterfactuals(db.mgr, DataSource::Demo, kToday).empty());
}
