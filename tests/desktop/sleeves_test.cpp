/*
 * Tests run the sleeve commands against a seeded user database and compare what they return. The
 * writing commands return the whole list of sleeves after the change, so most checks read a
 * write's own result, flattened to one line or rendered as JSON. The history and flow reads join a
 * sleeve's current members with stored snapshots and trades, so members must be added before a
 * read can show them. Reads with a day window take today's date as an argument, which keeps the
 * expected rows independent of the clock. A test builds its own databases, so no state passes from
 * one to the next.
 */
#include "zarn/host/commands/sleeves.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "error_of.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using zarn::testing::error_of;

namespace {

// VTI 600 and BND 300 held now, CASH 100 outside any sleeve; three
// snapshots, BND missing from the first and its cost basis approximate in
// the last; trades of VTI on two days.
constexpr std::string_view kSleevesFixture = R"sql(
INSERT INTO symbols (symbol, description) VALUES
  ('VTI', 'Total Stock'), ('BND', 'Total Bond'), ('CASH', 'Cash'), ('aapl', 'lower'), ('1X', 'digit');
INSERT INTO holdings (symbol, account_name, quantity, cost_basis, current_value) VALUES
  ('VTI', 'Brokerage', 2, 400, 400), ('VTI', 'IRA', 1, 150, 200),
  ('BND', 'Brokerage', 3, 330, 300), ('CASH', 'Brokerage', 100, 100, 100);
INSERT INTO portfolio_snapshots (snapshot_id, snapshot_date, total_value, in_market_value,
                                 ballast_value, num_holdings) VALUES
  (1, '2024-01-02', 500, 500, 0, 1), (2, '2024-02-01', 800, 800, 0, 2),
  (3, '2024-03-01', 1000, 900, 100, 3);
INSERT INTO holding_history (snapshot_id, symbol, total_value, cost_basis,
                             is_cost_basis_approximate) VALUES
  (1, 'VTI', 500, 400, 0), (1, 'CASH', 100, 100, 0),
  (2, 'VTI', 550, 400, NULL), (2, 'BND', 250, NULL, 0),
  (3, 'VTI', 600, 550, 0), (3, 'BND', 300, 330, 1), (3, 'CASH', 100, 100, 0);
INSERT INTO transactions (order_date, settlement_date, symbol, quantity, price, action_type,
                          account_id) VALUES
  ('2024-01-02', '2024-01-04', 'VTI', 2, 100, 'BUY', 'A1'),
  ('2024-01-02', '2024-01-04', 'VTI', 1, 130, 'BUY', 'A2'),
  ('2024-02-05', '2024-02-07', 'VTI', -1, 140, 'SELL', 'A1'),
  ('2024-02-05', '2024-02-07', 'CASH', 5, 1, 'BUY', 'A1');
)sql";

// The rows go into the user database alone. The demo database stays without sleeves and snapshots,
// which the tests that read it count on.
struct SleeveDatabases : zarn::testing::ManagedDatabases {
  SleeveDatabases() {
    on_user([](zarn::db::Connection& c) { c.execute_batch(kSleevesFixture); });
  }
};

// Keeps the order of the list, so one string checks the sorting of sleeves, their display order
// and the sorting of members. A sleeve "Beta" at order 1 holding BND and VTI gives
// "Beta:1,BND,VTI", and a space parts it from the next.
std::string names(const Sleeves& list) {
  std::string out;
  for (const zarn::SleeveSummary& s : list) {
    out += (out.empty() ? "" : " ") + s.name + ":" + std::to_string(s.display_order);
    for (const std::string& sym : s.symbols) out += "," + sym;
  }
  return out;
}

template <typename T>
std::string dump(const std::vector<T>& items) {
  return json::text(items);
}

}  // namespace

// Names are trimmed before they are checked and stored, so a duplicate is found even when the new
// name differs by outer blanks. Role and notes are optional, and a missing value is kept apart
// from an empty text.
TEST(SleeveCommands, CreateAndUpdateTrimNamesAndRefuseDuplicates) {
  SleeveDatabases dbs;
  Sleeves list = create_sleeve(dbs.mgr, "s1", "  Core \t", "growth", std::nullopt, std::nullopt);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Core");
  EXPECT_EQ(list[0].role, "growth");
  EXPECT_FALSE(list[0].notes_markdown);
  EXPECT_FALSE(list[0].created_at.empty());

  EXPECT_EQ(error_of([&] { create_sleeve(dbs.mgr, "s2", " Core ", {}, {}, {}); }),
            "A sleeve named 'Core' already exists.");
  // Here the id is what repeats, not the name. The refusal has the same wording and carries the
  // name given in the call.
  EXPECT_EQ(error_of([&] { create_sleeve(dbs.mgr, "s1", "Other", {}, {}, {}); }),
            "A sleeve named 'Other' already exists.");
  EXPECT_EQ(error_of([&] { create_sleeve(dbs.mgr, "s2", " \n ", {}, {}, {}); }),
            "Sleeve name cannot be empty.");
  // The unique name compares exactly.
  EXPECT_EQ(names(create_sleeve(dbs.mgr, "s2", "core", "", "", {})), "Core:0 core:0");

  // A refused name keeps the other fields of the call from being written.
  EXPECT_EQ(error_of([&] { update_sleeve(dbs.mgr, "s1", "  ", "x", "y", {}); }),
            "Sleeve name cannot be empty.");
  EXPECT_EQ(error_of([&] { update_sleeve(dbs.mgr, "s1", " core", "x", "y", {}); }),
            "A sleeve named 'core' already exists.");
  // A field passed as nullopt is left as it is. Since the role is still "growth" and the notes are
  // still missing, this also proves that the two refused calls above wrote neither "x" nor "y".
  list = update_sleeve(dbs.mgr, "s1", std::nullopt, std::nullopt, std::nullopt, {});
  EXPECT_EQ(list[0].role, "growth");
  EXPECT_FALSE(list[0].notes_markdown);

  // An empty role is a value to write, unlike nullopt, so it replaces "growth".
  list = update_sleeve(dbs.mgr, "s1", " Main ", "", "# notes", {});
  EXPECT_EQ(list[0].name, "Main");
  EXPECT_EQ(list[0].role, "");
  EXPECT_EQ(list[0].notes_markdown, "# notes");
  // An unknown id is no error: nothing is updated or created, and the unchanged list comes back.
  EXPECT_EQ(names(update_sleeve(dbs.mgr, "nobody", "Ghost", "r", {}, {})), "Main:0 core:0");
}

// While display orders are equal, the sleeve of greater value comes first; once they differ, the
// display order decides. The steps build on each other, so moving one changes the lists expected
// after it.
TEST(SleeveCommands, MembershipOrderAndDelete) {
  SleeveDatabases dbs;
  create_sleeve(dbs.mgr, "a", "Alpha", {}, {}, {});
  create_sleeve(dbs.mgr, "b", "Beta", {}, {}, {});
  add_symbol_to_sleeve(dbs.mgr, "a", "VTI", {});
  add_symbol_to_sleeve(dbs.mgr, "a", "aapl", {});
  add_symbol_to_sleeve(dbs.mgr, "a", "1X", {});
  // Members sort by character code: digits, then capitals, then small letters, hence 1X, VTI,
  // aapl. Alpha leads with VTI's 600 against Beta's 300, both at order 0.
  EXPECT_EQ(names(add_symbol_to_sleeve(dbs.mgr, "b", "BND", {})), "Alpha:0,1X,VTI,aapl Beta:0,BND");
  // Moving a symbol takes it out of its old sleeve; the larger value leads.
  EXPECT_EQ(names(add_symbol_to_sleeve(dbs.mgr, "b", "VTI", {})), "Beta:0,BND,VTI Alpha:0,1X,aapl");
  // Neither an unknown symbol nor an unknown sleeve gets a message of its own; the database
  // refuses the row. Only the prefix is compared, because the rest is the database's wording. The
  // lists below show that both failures left the memberships alone.
  EXPECT_TRUE(error_of([&] {
                add_symbol_to_sleeve(dbs.mgr, "b", "NOPE", {});
              }).starts_with("database error: "));
  EXPECT_TRUE(error_of([&] {
                add_symbol_to_sleeve(dbs.mgr, "zz", "CASH", {});
              }).starts_with("database error: "));

  // No more ids than there are sleeves; an unknown one holds its place.
  EXPECT_EQ(error_of([&] { reorder_sleeves(dbs.mgr, {"a", "missing", "b"}, {}); }),
            "The new order names 3 sleeves, but there are only 2.");
  // The position in the list becomes the display order, so Beta gets 1 because "missing" takes 0.
  // Alpha is not named and keeps its 0, which now puts it ahead of Beta although Beta is worth 900
  // and Alpha nothing.
  EXPECT_EQ(names(reorder_sleeves(dbs.mgr, {"missing", "b"}, {})),
            "Alpha:0,1X,aapl Beta:1,BND,VTI");
  // An empty order is accepted and resets nothing: Beta stays at 1.
  EXPECT_EQ(names(reorder_sleeves(dbs.mgr, {}, {})), "Alpha:0,1X,aapl Beta:1,BND,VTI");
  // Removal needs the sleeve and the symbol to match. BND belongs to Beta, so asking Alpha to drop
  // it changes neither sleeve.
  EXPECT_EQ(names(remove_symbol_from_sleeve(dbs.mgr, "a", "BND", {})),
            "Alpha:0,1X,aapl Beta:1,BND,VTI");
  EXPECT_EQ(names(remove_symbol_from_sleeve(dbs.mgr, "b", "BND", {})),
            "Alpha:0,1X,aapl Beta:1,VTI");

  const Sleeves list = get_sleeves(dbs.mgr, std::nullopt);
  // VTI's two accounts are summed: value 400 + 200 = 600, cost 400 + 150 = 550. The share is 600
  // of the 1000 held in all, including BND and CASH, which are in no sleeve now. The timestamps
  // are taken from the result itself because they differ from run to run.
  EXPECT_EQ(json::text(list[1]),
            R"({"sleeveId":"b","name":"Beta","role":null,"notesMarkdown":null,"displayOrder":1,)"
            R"("symbolCount":1,"totalValue":600.0,"totalCostBasis":550.0,)"
            R"("percentOfPortfolio":60.0,"symbols":["VTI"],"createdAt":")" +
                list[1].created_at + R"(","updatedAt":")" + list[1].updated_at + R"("})");
  // Members are counted whether or not they are held: 1X and aapl have no holdings, so the count
  // is 2 and the value 0.
  EXPECT_EQ(list[0].symbol_count, 2);
  EXPECT_EQ(list[0].total_value, 0.0);

  // Deleting a sleeve frees its members but keeps the symbols themselves, so VTI can join Alpha
  // next.
  EXPECT_EQ(names(delete_sleeve(dbs.mgr, "b", {})), "Alpha:0,1X,aapl");
  EXPECT_EQ(names(add_symbol_to_sleeve(dbs.mgr, "a", "VTI", {})), "Alpha:0,1X,VTI,aapl");
  EXPECT_EQ(names(delete_sleeve(dbs.mgr, "nobody", {})), "Alpha:0,1X,VTI,aapl");
}

TEST(SleeveCommands, SharesAreOfThePortfolioTotalWithItsPendingLine) {
  SleeveDatabases dbs;
  // A broker's "Pending Activity" line is in no sleeve but in the total, which
  // is 1000 - 250: the sleeve holds 1000 / 750 of it.
  dbs.on_user([](zarn::db::Connection& c) {
    c.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('Pending Activity', '');"
        "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
        "VALUES ('Pending Activity', 'Brokerage', 0, -250);");
  });
  create_sleeve(dbs.mgr, "a", "Alpha", {}, {}, {});
  add_symbol_to_sleeve(dbs.mgr, "a", "VTI", {});
  add_symbol_to_sleeve(dbs.mgr, "a", "BND", {});
  const Sleeves list = add_symbol_to_sleeve(dbs.mgr, "a", "CASH", {});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].total_value, 1000.0);
  // The share is rounded to two decimals, 133.333... to 133.33, which is why an exact comparison
  // works. It may pass 100 when a negative line lowers the total.
  EXPECT_EQ(list[0].percent_of_portfolio, 133.33);
}

TEST(SleeveCommands, WritersRefuseTheDemoDatabaseFirst) {
  SleeveDatabases dbs;
  const auto demo = DataSource::Demo;
  // Several calls carry a second fault, such as a blank name or the unknown symbol NOPE. Getting
  // the read-only message for them shows that the data source is checked before the other
  // arguments.
  for (const auto& write : std::vector<std::function<void()>>{
           [&] { create_sleeve(dbs.mgr, "s", " ", {}, {}, demo); },
           [&] { update_sleeve(dbs.mgr, "s", " ", {}, {}, demo); },
           [&] { delete_sleeve(dbs.mgr, "s", demo); },
           [&] { reorder_sleeves(dbs.mgr, {"s"}, demo); },
           [&] { add_symbol_to_sleeve(dbs.mgr, "s", "NOPE", demo); },
           [&] { remove_symbol_from_sleeve(dbs.mgr, "s", "VTI", demo); }}) {
    EXPECT_EQ(error_of(write), "demo portfolio is read-only");
  }
  // A write without a source goes to the user's portfolio: the sleeve shows up under
  // DataSource::Portfolio and not in the demo database.
  create_sleeve(dbs.mgr, "s", "Mine", {}, {}, {});
  EXPECT_TRUE(get_sleeves(dbs.mgr, demo).empty());
  EXPECT_EQ(get_sleeves(dbs.mgr, DataSource::Portfolio).size(), 1u);
}

TEST(SleeveCommands, ExportFailsOnANonIntegerOrder) {
  SleeveDatabases dbs;
  create_sleeve(dbs.mgr, "s", "Mine", {}, {}, {});
  // SQLite keeps 1.5 as a real number even in an integer column, so the write succeeds and the
  // failure comes when the list is read. The sleeve must exist first, or the update would touch no
  // row and the read would pass.
  dbs.on_user([](zarn::db::Connection& c) { c.execute("UPDATE sleeves SET display_order = 1.5"); });
  EXPECT_TRUE(
      error_of([&] { get_sleeves(dbs.mgr, {}); }).starts_with("core error: database error: "));
}

// A cash sweep filled by a deposit and then by a sale's proceeds, stored as the
// import stores it (no cost, a gain of 0): its cost is its value, so the
// sleeve's gain at every snapshot is VTI's alone, its cost now counts the
// sweep, and the flow view takes the deposit for a flow, not a market move.
TEST(SleeveHistories, ACashSweepIsNeverAReturn) {
  SleeveDatabases dbs;
  dbs.on_user([](zarn::db::Connection& c) {
    c.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('SPAXX**', 'Money market');"
        "INSERT INTO holdings (symbol, account_name, quantity, cost_basis, current_value) "
        "VALUES ('SPAXX**', 'Brokerage', 2500, NULL, 2500);"
        "INSERT INTO holding_history (snapshot_id, symbol, total_value, cost_basis, "
        "gain_loss_dollar) VALUES (2, 'SPAXX**', 2000, NULL, 0), (3, 'SPAXX**', 2500, NULL, 0);");
  });
  create_sleeve(dbs.mgr, "d", "Defense", {}, {}, {});
  add_symbol_to_sleeve(dbs.mgr, "d", "VTI", {});
  add_symbol_to_sleeve(dbs.mgr, "d", "SPAXX**", {});
  struct Point {
    const char* date;
    double value, cost;
  };
  // The sweep adds the same amount to value and cost. On 2024-02-01 the value is 550 + 2000 and
  // the cost 400 + 2000, so the gain stays at VTI's 150, and the percentage falls to 150 / 2400 =
  // 6.25. The first snapshot has no sweep row, so VTI stands alone there.
  const std::vector<Point> expected{
      {"2024-01-02", 500, 400}, {"2024-02-01", 2550, 2400}, {"2024-03-01", 3100, 3050}};
  const auto points = get_sleeve_performance_history(dbs.mgr, "d", std::nullopt, {},
                                                     *zarn::text::parse_date("2024-03-10"));
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(expected[i].date);
    EXPECT_EQ(points[i].snapshot_date, expected[i].date);
    EXPECT_DOUBLE_EQ(points[i].total_value, expected[i].value);
    EXPECT_DOUBLE_EQ(points[i].total_cost_basis, expected[i].cost);
    EXPECT_NEAR(*points[i].gain_loss_percent,
                (expected[i].value - expected[i].cost) / expected[i].cost * 100, 1e-9);
  }
  // The list of sleeves follows the same rule for current holdings: the sweep's missing cost
  // counts as its value of 2500, beside VTI's 550.
  const Sleeves list = get_sleeves(dbs.mgr, {});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0].total_cost_basis, 550 + 2500);

  // Jan 2 → Feb 1: VTI +50 with no trade in the period, the sweep +2,000 by a deposit.
  const auto periods = get_sleeve_flows(dbs.mgr, {"2024-01-02", "2024-02-01"}, {});
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_DOUBLE_EQ(periods[0].sleeves[0].figures.cash_flow, 2000);
  EXPECT_DOUBLE_EQ(periods[0].sleeves[0].figures.market_impact, 50);
  EXPECT_DOUBLE_EQ(periods[0].portfolio.market_impact, 50);
}

// The sleeve has its present members at every past date. BND counts wherever a snapshot has a row
// for it, and CASH, being in no sleeve, appears nowhere.
TEST(SleeveHistories, ValuePerformanceSymbolsAndTrades) {
  SleeveDatabases dbs;
  create_sleeve(dbs.mgr, "s", "Core", {}, {}, {});
  create_sleeve(dbs.mgr, "empty", "Empty", {}, {}, {});
  add_symbol_to_sleeve(dbs.mgr, "s", "VTI", {});
  add_symbol_to_sleeve(dbs.mgr, "s", "BND", {});
  const auto today = *zarn::text::parse_date("2024-03-10");

  EXPECT_EQ(dump(get_sleeve_value_history(dbs.mgr, "s", std::nullopt, {}, today)),
            R"([{"snapshotDate":"2024-01-02","totalValue":500.0},)"
            R"({"snapshotDate":"2024-02-01","totalValue":800.0},)"
            R"({"snapshotDate":"2024-03-01","totalValue":900.0}])");
  // The window starts 38 days before 2024-03-10, which is 2024-02-01, and that day is included.
  EXPECT_EQ(dump(get_sleeve_value_history(dbs.mgr, "s", 38, {}, today)),
            R"([{"snapshotDate":"2024-02-01","totalValue":800.0},)"
            R"({"snapshotDate":"2024-03-01","totalValue":900.0}])");
  // A negative window is no error and gives no points.
  EXPECT_EQ(dump(get_sleeve_value_history(dbs.mgr, "s", -1, {}, today)), "[]");

  // BND of 2024-02-01 has neither a cost nor a gain: its value is no gain of the sleeve.
  EXPECT_EQ(dump(get_sleeve_performance_history(dbs.mgr, "s", std::nullopt, {}, today)),
            R"([{"snapshotDate":"2024-01-02","totalValue":500.0,"totalCostBasis":400.0,)"
            R"("gainLossPercent":25.0,"isApproximate":0},)"
            R"({"snapshotDate":"2024-02-01","totalValue":550.0,"totalCostBasis":400.0,)"
            R"("gainLossPercent":37.5,"isApproximate":0},)"
            R"({"snapshotDate":"2024-03-01","totalValue":900.0,"totalCostBasis":880.0,)"
            R"("gainLossPercent":2.272727272727273,"isApproximate":1}])");
  // Nine days back is 2024-03-01, again included. The gain is (900 - 880) / 880, about 2.27
  // percent. BND's approximate cost alone marks the whole point as approximate, whereas VTI's NULL
  // flag in February counts as exact.
  EXPECT_EQ(dump(get_sleeve_performance_history(dbs.mgr, "s", 9, {}, today)),
            R"([{"snapshotDate":"2024-03-01","totalValue":900.0,"totalCostBasis":880.0,)"
            R"("gainLossPercent":2.272727272727273,"isApproximate":1}])");

  // Rows go by date and then by symbol. BND's February value is listed here although the
  // performance history leaves it out for want of a cost.
  EXPECT_EQ(dump(get_sleeve_symbol_history(dbs.mgr, "s", {})),
            R"([{"snapshotDate":"2024-01-02","symbol":"VTI","totalValue":500.0},)"
            R"({"snapshotDate":"2024-02-01","symbol":"BND","totalValue":250.0},)"
            R"({"snapshotDate":"2024-02-01","symbol":"VTI","totalValue":550.0},)"
            R"({"snapshotDate":"2024-03-01","symbol":"BND","totalValue":300.0},)"
            R"({"snapshotDate":"2024-03-01","symbol":"VTI","totalValue":600.0}])");

  // Trades of one day, symbol and action are merged across accounts: 2 at 100 and 1 at 130 give 3
  // at 330 / 3 = 110. A sale is stored with quantity -1 and reported as 1, with the action telling
  // the direction.
  EXPECT_EQ(dump(get_sleeve_transactions(dbs.mgr, "s", {})),
            R"([{"order_date":"2024-01-02","symbol":"VTI","action_type":"BUY",)"
            R"("net_quantity":3.0,"weighted_avg_price":110.0,"num_orders":2},)"
            R"({"order_date":"2024-02-05","symbol":"VTI","action_type":"SELL",)"
            R"("net_quantity":1.0,"weighted_avg_price":140.0,"num_orders":1}])");

  // A sleeve without members still has a point per snapshot.
  EXPECT_EQ(dump(get_sleeve_performance_history(dbs.mgr, "empty", 9, {}, today)),
            R"([{"snapshotDate":"2024-03-01","totalValue":0.0,"totalCostBasis":0.0,)"
            R"("gainLossPercent":null,"isApproximate":0}])");
  // Reads that give one row per snapshot keep all three dates, while those that give one row per
  // member or trade have nothing to list.
  EXPECT_EQ(get_sleeve_value_history(dbs.mgr, "empty", std::nullopt, {}, today).size(), 3u);
  EXPECT_TRUE(get_sleeve_symbol_history(dbs.mgr, "empty", {}).empty());
  EXPECT_TRUE(get_sleeve_transactions(dbs.mgr, "empty", {}).empty());
  // The demo database has snapshots of its own (none here).
  EXPECT_TRUE(
      get_sleeve_value_history(dbs.mgr, "s", std::nullopt, DataSource::Demo, today).empty());
}

TEST(SleeveHistories, ChartReadsCarryOnlyWhatTheChartDraws) {
  SleeveDatabases dbs;
  // Beside VTI (600 last) and BND (300 last): 1X also last at 300 and first
  // met before BND, aapl last at 100 though once worth most.
  dbs.on_user([](zarn::db::Connection& c) {
    c.execute_batch(
        "INSERT INTO holding_history (snapshot_id, symbol, total_value) VALUES "
        "(1, 'aapl', 900), (3, 'aapl', 100), (2, '1X', 300);");
  });
  create_sleeve(dbs.mgr, "s", "Core", {}, {}, {});
  for (const char* symbol : {"VTI", "BND", "aapl", "1X"}) {
    add_symbol_to_sleeve(dbs.mgr, "s", symbol, {});
  }

  // The trades of 2024-02-05 fall on no snapshot's date.
  EXPECT_EQ(dump(get_sleeve_snapshot_trades(dbs.mgr, "s", {})),
            R"([{"order_date":"2024-01-02","symbol":"VTI","action_type":"BUY",)"
            R"("net_quantity":3.0,"weighted_avg_price":110.0,"num_orders":2}])");
  // Members are ranked by their latest recorded value, even if it is older than the last snapshot.
  // 1X stays in with its 300 of February, while aapl drops out at 100 despite its 900 in January.
  // A chosen member brings its whole history, not just its last row.
  EXPECT_EQ(dump(get_sleeve_top_member_history(dbs.mgr, "s", {})),
            R"([{"snapshotDate":"2024-01-02","symbol":"VTI","totalValue":500.0},)"
            R"({"snapshotDate":"2024-02-01","symbol":"1X","totalValue":300.0},)"
            R"({"snapshotDate":"2024-02-01","symbol":"BND","totalValue":250.0},)"
            R"({"snapshotDate":"2024-02-01","symbol":"VTI","totalValue":550.0},)"
            R"({"snapshotDate":"2024-03-01","symbol":"BND","totalValue":300.0},)"
            R"({"snapshotDate":"2024-03-01","symbol":"VTI","totalValue":600.0}])");
  // An unknown sleeve reads as one without members, not as an error.
  EXPECT_TRUE(get_sleeve_top_member_history(dbs.mgr, "missing", {}).empty());
}

TEST(SleeveFlows, APeriodSplitsIntoTradesMoneyMarketChangeAndTheRest) {
  SleeveDatabases dbs;
  // The broker's sweep (a cash position, named in no list of funds), and a
  // buy on the period's last day (counted) beside one on its first (not counted).
  dbs.on_user([](zarn::db::Connection& c) {
    c.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('FCASH**', 'Cash');"
        "INSERT INTO holding_history (snapshot_id, symbol, total_value) VALUES "
        "(1, 'FCASH**', 100), (3, 'FCASH**', 250);"
        "INSERT INTO transactions (order_date, settlement_date, symbol, quantity, price, "
        "action_type, account_id) VALUES ('2024-03-01', '2024-03-03', 'VTI', 2, 100, 'BUY', "
        "'A1');");
  });
  create_sleeve(dbs.mgr, "core", "Core", {}, {}, {});
  create_sleeve(dbs.mgr, "new", "New", {}, {}, {});
  create_sleeve(dbs.mgr, "empty", "Empty", {}, {}, {});
  add_symbol_to_sleeve(dbs.mgr, "core", "VTI", {});
  add_symbol_to_sleeve(dbs.mgr, "core", "FCASH**", {});
  add_symbol_to_sleeve(dbs.mgr, "new", "BND", {});

  // Each pair of neighbouring dates makes a period, so three dates give two. The last date has no
  // snapshot on purpose.
  const std::vector<SleeveFlowPeriod> periods =
      get_sleeve_flows(dbs.mgr, {"2024-01-02", "2024-03-01", "2024-06-30"}, {});
  ASSERT_EQ(periods.size(), 2u);
  const SleeveFlowPeriod& first = periods[0];
  EXPECT_EQ(first.date_a, "2024-01-02");
  EXPECT_EQ(first.date_b, "2024-03-01");
  // Looks a sleeve up by name, so the checks don't depend on the order of sleeves within a period.
  const auto sleeve = [&](const SleeveFlowPeriod& p, std::string_view name) {
    const auto it = std::ranges::find(p.sleeves, name, &SleeveFlow::name);
    EXPECT_NE(it, p.sleeves.end()) << name;
    return *it;
  };
  // Core goes from 500 + 100 to 600 + 250. The buy of 2 at 100 and the sale of 1 at 140 lie inside
  // the period, and the sweep grew by 150. The market's part is what remains: 850 - 600 - 200 +
  // 140 - 150 = 40.
  const SleeveFlow core = sleeve(first, "Core");
  EXPECT_EQ(json::text(core.figures),
            R"({"startValue":600.0,"endValue":850.0,"netBuys":200.0,"netSells":140.0,)"
            R"("cashFlow":150.0,"marketImpact":40.0})");
  EXPECT_FALSE(core.is_new);
  // A sleeve is new when it starts at nothing and ends with a value. Empty is worth 0 on both
  // dates, so it is not.
  EXPECT_TRUE(sleeve(first, "New").is_new);
  EXPECT_EQ(sleeve(first, "Empty").figures.end_value, 0.0);
  EXPECT_FALSE(sleeve(first, "Empty").is_new);
  // The portfolio adds up the sleeves, so CASH, which is in none, is missing from the start value.
  // BND has no recorded trade, so its 300 falls to market impact: 40 + 300 = 340.
  EXPECT_EQ(json::text(first.portfolio),
            R"({"startValue":600.0,"endValue":1150.0,"netBuys":200.0,"netSells":140.0,)"
            R"("cashFlow":150.0,"marketImpact":340.0})");
  // A date without a snapshot values every sleeve at 0.
  EXPECT_EQ(periods[1].portfolio.end_value, 0.0);
  // The sweep's fall from 250 to 0 counts as money taken out, not as a loss.
  EXPECT_EQ(sleeve(periods[1], "Core").figures.cash_flow, -250.0);

  // One date has no partner to form a period with, and the result is empty rather than an error.
  EXPECT_TRUE(get_sleeve_flows(dbs.mgr, {"2024-01-02"}, {}).empty());
}
