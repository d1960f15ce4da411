/*
 * Runs the cash flow commands against migrated databases and checks their answers, their JSON and
 * what they leave stored. Flows mostly enter through add_manual_cash_flow and come back through
 * the return calculation, the paged list of its range or the plain list by dates. Rows that the
 * command would not write, such as one with an unreadable date, are inserted by SQL. The day is
 * fixed, so windows given in days keep the same edges, and demo data is asked for by name to show
 * that it refuses writes.
 */
#include "zarn/host/commands/cash_flows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "error_of.hpp"
#include "zarn/core/fingerprint.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::host::DataSource;
using zarn::testing::error_of;
using zarn::testing::ManagedDatabases;

namespace {

// Windows in days count back from here: 45 days reach 2024-01-01 and so both snapshots below,
// while 30 days reach only 2024-01-16 and leave one.
constexpr zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(2),
                                  std::chrono::day(15)};

// Month-end values of January 2024, the start value 100,000.
struct DietzDatabases : ManagedDatabases {
  DietzDatabases() {
    on_user([](Connection& conn) {
      for (const auto& [date, value] :
           {std::pair{"2024-01-01", 100000.0}, std::pair{"2024-01-31", 110000.0}}) {
        // The value is bound once and used for both the total and the market part, with nothing in
        // ballast.
        conn.execute(
            "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
            "ballast_value, num_holdings) VALUES (?1, ?2, ?2, 0, 1)",
            {date, value});
      }
    });
  }

  CashFlow add(std::string_view date, double amount,
               std::optional<std::string> description = std::nullopt) {
    // The sign picks the type, so a withdrawal is added as a negative amount.
    return add_manual_cash_flow(mgr, date, amount, amount > 0 ? "deposit" : "withdrawal",
                                description, std::nullopt);
  }

  ModifiedDietzResult dietz(std::optional<std::int32_t> days = std::nullopt) {
    // No source is given, which reads the user database that the constructor filled.
    return get_modified_dietz(mgr, days, std::nullopt, kToday);
  }
  // The days come last here but first in the command, so that most tests can leave them out.
  std::vector<CashFlow> flows(std::int64_t offset, std::int64_t limit,
                              std::optional<std::int32_t> days = std::nullopt) {
    return get_modified_dietz_flows(mgr, days, offset, limit, std::nullopt, kToday);
  }
};

// Keeps the order of the flows, so comparing ids also checks the sorting.
std::vector<std::int64_t> ids(const std::vector<CashFlow>& flows) {
  std::vector<std::int64_t> out;
  for (const CashFlow& f : flows) out.push_back(f.id);
  return out;
}

}  // namespace

TEST(ModifiedDietzCommand, MidPeriodDepositIncludedOrNot) {
  DietzDatabases dbs;
  // The 16th leaves 15 of the period's 30 days, so the deposit weighs one half. The gain is 110000
  // - 100000 - 5000 = 5000 on a base of 100000 + 2500, which gives 5000 / 102500 = 4.878 %.
  const CashFlow deposit = dbs.add("2024-01-16", 5000, "top-up");

  const ModifiedDietzResult with_flow = dbs.dietz();
  EXPECT_EQ(with_flow.dietz_return_pct, 4.878048780487805);
  // Compared as text, which fixes the names and order of the fields and the ".0" on whole amounts.
  EXPECT_EQ(zarn::host::json::text(with_flow),
            R"({"start_date":"2024-01-01","end_date":"2024-01-31","beginning_value":100000.0,)"
            R"("ending_value":110000.0,"simple_return_pct":10.0,"simple_change_dollar":10000.0,)"
            R"("dietz_return_pct":4.878048780487805,"gain_ex_flows":5000.0,)"
            R"("net_external_flows":5000.0,"num_flows":1,"flow_count":1,)"
            R"("flow_periods":[{"end_date":"2024-01-31","net_flow":5000.0}]})");
  EXPECT_EQ(zarn::host::json::text(dbs.flows(0, 10)),
            R"([{"id":)" + std::to_string(deposit.id) +
                R"(,"effective_date":"2024-01-16","amount":5000.0,"flow_type":"deposit",)"
                R"("status":"posted","included_in_performance":true,"description":"top-up",)"
                R"("account_id":null,"source":"manual"}])");

  // Switched off, the deposit counts as part of the gain: 10000 / 100000 = 10 %.
  toggle_cash_flow_performance(dbs.mgr, deposit.id, false, std::nullopt);
  const ModifiedDietzResult excluded = dbs.dietz();
  EXPECT_EQ(excluded.dietz_return_pct, 10.0);
  EXPECT_EQ(excluded.gain_ex_flows, 10000.0);
  EXPECT_EQ(excluded.net_external_flows, 0.0);
  // num_flows counts the flows used in the return, flow_count those in the range, switched off or
  // not.
  EXPECT_EQ(excluded.num_flows, 0u);
  EXPECT_EQ(excluded.flow_count, 1u);
  EXPECT_TRUE(excluded.flow_periods.empty());
  const std::vector<CashFlow> listed = dbs.flows(0, 10);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].included_in_performance);
}

// The chart's flows: each later snapshot takes the counted flows after the
// one before it and up to its own date, a withdrawal negative whatever its
// stored sign; a period without a counted flow is left out.
TEST(ModifiedDietzCommand, FlowPeriodsSumTheCountedFlowsUpToEachSnapshot) {
  // With the two added snapshots the periods end on the 15th, the 20th and the 31st. The first
  // sums 100 + 200 = 300, the second has no flow and is missing from the answer, and the third
  // holds only the -50.
  DietzDatabases dbs;
  dbs.on_user([](Connection& conn) {
    for (const char* date : {"2024-01-15", "2024-01-20"}) {
      conn.execute(
          "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
          "ballast_value, num_holdings) VALUES (?1, 100000, 100000, 0, 1)",
          {date});
    }
    // Goes in by SQL to store a withdrawal with a positive amount, which still has to come out as
    // -50.
    conn.execute(
        "INSERT INTO cash_flows (effective_date, amount, flow_type, source_fingerprint) "
        "VALUES ('2024-01-25', 50, 'withdrawal', 'stored positive')");
  });
  dbs.add("2024-01-10", 100);
  // On the day of a snapshot, so it belongs to the period that ends there and not to the next one.
  dbs.add("2024-01-15", 200);
  // If it were counted, the last period would show 950 instead of -50.
  toggle_cash_flow_performance(dbs.mgr, dbs.add("2024-01-26", 1000).id, false, std::nullopt);
  // After the last snapshot, so in no period.
  dbs.add("2024-02-01", 400);
  EXPECT_EQ(zarn::host::json::text(dbs.dietz().flow_periods),
            R"([{"end_date":"2024-01-15","net_flow":300.0},)"
            R"({"end_date":"2024-01-31","net_flow":-50.0}])");
}

TEST(ModifiedDietzCommand, FlowsOnTheRangeEdgesAndWindows) {
  DietzDatabases dbs;
  dbs.add("2024-01-01", 7000);
  const CashFlow on_end = dbs.add("2024-01-31", 5000);
  const CashFlow withdrawal = dbs.add("2024-01-16", -1000);
  // Stored before dates were checked: still read, as money without a day.
  const std::int64_t undated = dbs.on_user([](Connection& conn) {
    // As text this date sorts between the 16th and the 31st, so the row falls inside the range
    // although no day can be read from it.
    conn.execute(
        "INSERT INTO cash_flows (effective_date, amount, flow_type, source_fingerprint) "
        "VALUES ('2024-01-2x', 300, 'deposit', 'undated')");
    return conn.last_insert_rowid();
  });

  const ModifiedDietzResult r = dbs.dietz();
  // Counted: the end-date deposit (weight 0), the withdrawal (weight 1/2) and
  // the unreadable date (money only). The start-date flow is part of the start value.
  EXPECT_EQ(r.num_flows, 3u);
  // 5000 - 1000 + 300 = 4300, and the gain is the 10000 of growth less that, 5700.
  EXPECT_DOUBLE_EQ(r.net_external_flows, 4300);
  EXPECT_DOUBLE_EQ(r.gain_ex_flows, 5700);
  // Only the withdrawal moves the base: half of -1000 makes it 99500. The end-date deposit adds
  // nothing to it, nor does the flow without a day.
  EXPECT_DOUBLE_EQ(r.dietz_return_pct, 5700.0 / (100000 - 500) * 100);
  EXPECT_EQ(r.flow_count, 3u);
  // The list of the range, newest first, a page at a time.
  const std::vector<std::int64_t> newest_first{on_end.id, undated, withdrawal.id};
  EXPECT_EQ(ids(dbs.flows(0, 10)), newest_first);
  // Skips one and takes one, which is the middle flow.
  EXPECT_EQ(ids(dbs.flows(1, 1)), std::vector<std::int64_t>{undated});
  // An offset equal to the number of flows gives an empty page, not an error.
  EXPECT_TRUE(dbs.flows(3, 10).empty());
  // The window holds a single snapshot, so there is no range to list flows from. The list is then
  // empty, while the return calculation below reports an error.
  EXPECT_TRUE(dbs.flows(0, 10, 30).empty());

  EXPECT_EQ(error_of([&] { dbs.dietz(30); }), "Need at least 2 snapshots to calculate performance");
  EXPECT_EQ(dbs.dietz(45).end_date, "2024-01-31");
  ManagedDatabases empty;
  EXPECT_EQ(
      error_of([&] { get_modified_dietz(empty.mgr, std::nullopt, DataSource::Demo, kToday); }),
      "Need at least 2 snapshots to calculate performance");
}

TEST(ManualCashFlows, FingerprintDuplicatesAndWrites) {
  // The amount is written with two decimals, and a missing description still leaves its closing
  // bar.
  EXPECT_EQ(manual_flow_fingerprint_text("2024-02-01", "deposit", 2500, std::nullopt),
            "manual|2024-02-01|deposit|2500.00|");
  // Fingerprints are stored, so a hash that gave other values would let a flow already present in
  // again as new.
  EXPECT_EQ(zarn::source_fingerprint("manual|2024-02-01|deposit|2500.00|"), "4dc282e9d6beee62");

  DietzDatabases dbs;
  // Rounds to 100.00 in the fingerprint, as does the 100.001 below, so the table's unique
  // constraint refuses the second one. 100.01 is another cent and passes.
  const CashFlow first = dbs.add("2024-02-01", 100.004);
  EXPECT_EQ(first.status, "posted");
  EXPECT_TRUE(first.included_in_performance);
  EXPECT_EQ(first.source, "manual");
  EXPECT_FALSE(first.account_id);
  EXPECT_EQ(error_of([&] { dbs.add("2024-02-01", 100.001); }),
            "database error: UNIQUE constraint failed: cash_flows.source_fingerprint");
  const CashFlow other_cent = dbs.add("2024-02-01", 100.01);
  // Same day and amount as the first, but the description is part of the fingerprint and makes it
  // a different flow.
  const CashFlow described = dbs.add("2024-02-01", 100.004, "bonus");
  EXPECT_EQ(dbs.on_user([](Connection& conn) {
    return conn.query_row<std::string>(
        "SELECT source_fingerprint FROM cash_flows WHERE description = 'bonus'", {},
        [](const zarn::db::Row& row) { return row.get_text(0); });
  }),
            zarn::source_fingerprint("manual|2024-02-01|deposit|100.00|bonus"));

  // Each write that names the demo data must be refused, even when the id exists in the user
  // database.
  for (const auto& write : std::vector<std::function<void()>>{
           [&] {
             add_manual_cash_flow(dbs.mgr, "2024-02-02", 1, "deposit", std::nullopt,
                                  DataSource::Demo);
           },
           [&] { toggle_cash_flow_performance(dbs.mgr, first.id, false, DataSource::Demo); },
           [&] { delete_cash_flow(dbs.mgr, first.id, DataSource::Demo); }}) {
    EXPECT_EQ(error_of(write), "demo portfolio is read-only");
  }
  EXPECT_TRUE(list_cash_flows(dbs.mgr, std::nullopt, std::nullopt, DataSource::Demo).empty());

  // Unknown ids are no error.
  toggle_cash_flow_performance(dbs.mgr, 9999, true, std::nullopt);
  delete_cash_flow(dbs.mgr, 9999, std::nullopt);
  delete_cash_flow(dbs.mgr, other_cent.id, std::nullopt);
  // One date: the order among them is the database's.
  auto left = ids(list_cash_flows(dbs.mgr, std::nullopt, std::nullopt, std::nullopt));
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::int64_t>{first.id, described.id}));
}

// Only a type the program knows is stored (the date is the argument
// decoding's).
TEST(ManualCashFlows, TypesThatDoNotExistAreRefused) {
  DietzDatabases dbs;
  const struct {
    const char* date;
    const char* type;
    std::string error;
  } refused[] = {
      {"2026-02-01", "gift",
       "The flow's type \"gift\" is not one the program knows (deposit or withdrawal)."},
      {"2026-02-01", "Deposit",
       "The flow's type \"Deposit\" is not one the program knows (deposit or withdrawal)."},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(error_of([&] {
                add_manual_cash_flow(dbs.mgr, r.date, 10, r.type, std::nullopt, std::nullopt);
              }),
              r.error);
  }
  // A refusal must come before the insert, so no row may be left behind.
  EXPECT_TRUE(list_cash_flows(dbs.mgr, std::nullopt, std::nullopt, std::nullopt).empty());
  // The counterpart to the refusals: a known type, on a leap day, is stored with its date
  // unchanged.
  EXPECT_EQ(
      add_manual_cash_flow(dbs.mgr, "2024-02-29", -10, "withdrawal", std::nullopt, std::nullopt)
          .effective_date,
      "2024-02-29");
}

// Dates written year first sort as text in calendar order, so the bounds can be compared as text.
TEST(ListCashFlows, InclusiveTextBoundsNewestFirst) {
  DietzDatabases dbs;
  const CashFlow jan = dbs.add("2024-01-10", 1);
  const CashFlow feb = dbs.add("2024-02-10", 2);
  const CashFlow mar = dbs.add("2024-03-10", 3);
  // A missing bound leaves that side open.
  const auto listed = [&](std::optional<std::string> start, std::optional<std::string> end) {
    return ids(list_cash_flows(dbs.mgr, start, end, std::nullopt));
  };
  using Ids = std::vector<std::int64_t>;
  EXPECT_EQ(listed(std::nullopt, std::nullopt), (Ids{mar.id, feb.id, jan.id}));
  EXPECT_EQ(listed(std::nullopt, "2024-02-10"), (Ids{feb.id, jan.id}));
  // Equal bounds select that one day, as both ends are included.
  EXPECT_EQ(listed("2024-02-10", "2024-02-10"), Ids{feb.id});
  EXPECT_EQ(listed("2024-02-11", std::nullopt), Ids{mar.id});
}
