/*
 * Tests take, list and compare portfolio snapshots, each on fresh databases with a fixed today.
 * One group creates snapshots from current holdings and checks which attempts are refused; the
 * other seeds stored snapshots directly and reads them back as histories, changes and summaries.
 * Refusals are compared by message text, and whole results mostly as JSON, so field names and
 * nulls are checked as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "error_of.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/snapshot.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using namespace zarn;
using zarn::db::Connection;

using zarn::testing::error_of;

namespace {

// Windows are counted back from this day. It lies one day before the newest seeded snapshot and
// exactly 30 days after that of March 1, so both ends of a window get tested.
const zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(31)};

// Snapshots on four dates; VTI is in all but the third, without a price in
// the second.
void seed_history(Connection& conn) {
  // Ids follow the order of insertion, not of dates: 1 is April 1, 2 is February 29, 3 is March 31
  // and 4 is March 1. A read that sorted by id would therefore fail, and the holding rows and
  // later tests rely on these numbers.
  conn.execute_batch(R"sql(
    INSERT INTO symbols (symbol, description, category) VALUES ('VTI', '', NULL),
                                                             ('BND', '', 'Bond ETF');
    INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, ballast_value,
                                     num_holdings)
    VALUES ('2024-04-01', 1300, 1000, 300, 2), ('2024-02-29', 1000, 800, 200, 2),
           ('2024-03-31', 1200, 900, 300, 1), ('2024-03-01', 1100, 850, 250, 2);
    INSERT INTO holding_history (snapshot_id, symbol, total_value, current_price)
    VALUES (1, 'VTI', 1000, 250.5), (1, 'BND', 300, 72), (2, 'VTI', 800, 200),
           (4, 'VTI', 850, NULL), (3, 'BND', 300, 71);
  )sql");
}

// Leaves a space after every date, the last one included, so expected strings end in a space.
std::string dates(const std::vector<SnapshotSummary>& list) {
  std::string out;
  for (const auto& s : list) out += s.snapshot_date + " ";
  return out;
}

}  // namespace

TEST(SnapshotCommands, CreateSnapshotDatesAndRefusals) {
  zarn::testing::ManagedDatabases dbs;
  // Nothing is held yet, which is a reason for refusal of its own; the read-only message shows
  // that the demo check comes first.
  EXPECT_EQ(error_of([&] { create_snapshot(dbs.mgr, "2024-03-05", DataSource::Demo, kToday); }),
            "demo portfolio is read-only");
  dbs.on_user([](Connection& conn) {
    conn.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('VTI', '');"
        "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
        "VALUES ('VTI', 'Individual', 2, 500);");
  });
  // Without a date the snapshot is taken for today, and without a source it goes to the user's
  // portfolio.
  const CreatedSnapshot first = create_snapshot(dbs.mgr, std::nullopt, std::nullopt, kToday);
  EXPECT_EQ(json::text(first),
            R"({"snapshot_id":1,"snapshot_date":"2024-03-31","total_value":500.0,)"
            R"("in_market_value":500.0,"ballast_value":0.0,"holdings_count":1})");
  // A second snapshot on the same day keeps the id of the first, so a date has one snapshot at
  // most. Another date gets a new id, even an earlier one.
  EXPECT_EQ(create_snapshot(dbs.mgr, std::nullopt, DataSource::Portfolio, kToday).snapshot_id,
            first.snapshot_id);
  EXPECT_NE(create_snapshot(dbs.mgr, "2024-02-29", std::nullopt, kToday).snapshot_id,
            first.snapshot_id);
}

TEST(SnapshotCommands, NothingOfValueIsRefusedAndChangesStayRight) {
  zarn::testing::ManagedDatabases dbs;
  // Replaces all holdings by one VTI position. The value is pasted into the SQL as text, so it
  // must be a valid literal.
  const auto hold = [&](const char* value) {
    dbs.on_user([&](Connection& conn) {
      conn.execute_batch(std::string("DELETE FROM holdings;") +
                         "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
                         "VALUES ('VTI', 'Individual', 2, " +
                         value + ");");
    });
  };
  const auto snapshots = [&] {
    return dbs.on_user([](Connection& conn) {
      return conn.query_row<std::int64_t>("SELECT COUNT(*) FROM portfolio_snapshots", {},
                                          [](const zarn::db::Row& r) { return r.get_i64(0); });
    });
  };
  const std::string refused = "Nothing to record: no holding has a value";
  EXPECT_EQ(error_of([&] { create_snapshot(dbs.mgr, "2024-03-01", std::nullopt, kToday); }),
            refused);
  dbs.on_user([](Connection& conn) {
    conn.execute("INSERT INTO symbols (symbol, description) VALUES ('VTI', '')");
  });
  hold("500");
  create_snapshot(dbs.mgr, "2024-03-01", std::nullopt, kToday);
  hold("0");
  // Refusal has to come before anything is written. This date already has a snapshot, which must
  // survive, and the next call uses a date that must not gain one.
  EXPECT_EQ(error_of([&] { create_snapshot(dbs.mgr, "2024-03-01", std::nullopt, kToday); }),
            refused);
  EXPECT_EQ(error_of([&] { create_snapshot(dbs.mgr, "2024-03-15", std::nullopt, kToday); }),
            refused);
  EXPECT_EQ(snapshots(), 1);

  hold("550");
  create_snapshot(dbs.mgr, "2024-03-31", std::nullopt, kToday);
  // The comparison starts from the 500 of March 1: a change of 50, or 10 percent. Had a refused
  // call stored its 0, the starting date or value would be different.
  const PortfolioChanges changes =
      get_portfolio_changes(dbs.mgr, std::nullopt, std::nullopt, kToday);
  EXPECT_EQ(changes.from_date, "2024-03-01");
  EXPECT_EQ(changes.total_change, 50);
  EXPECT_DOUBLE_EQ(changes.total_change_percent, 10);
}

TEST(SnapshotCommands, HoldingsOfOneSnapshot) {
  zarn::testing::ManagedDatabases dbs;
  dbs.on_user(seed_history);
  EXPECT_EQ(error_of([&] { get_snapshot_holdings(dbs.mgr, 42, std::nullopt); }),
            "Snapshot 42 not found");
  // The totals are the snapshot's stored figures, not sums of its rows: 1100 and 2 holdings stand
  // beside a single VTI row of 850. Values never recorded come out as null, not 0.
  EXPECT_EQ(json::text(get_snapshot_holdings(dbs.mgr, 4, std::nullopt)),
            R"({"snapshot":{"snapshot_id":4,"snapshot_date":"2024-03-01","total_value":1100.0,)"
            R"("in_market_value":850.0,"ballast_value":250.0,"num_holdings":2},)"
            R"("holdings":[{"symbol":"VTI","totalValue":850.0,"gainLossDollar":null,)"
            R"("gainLossPercent":null,"quantity":null,"currentPrice":null,"category":null,)"
            R"("accountPositions":null,"pending":false,"cash":false}]})");
  dbs.on_user([](Connection& conn) {
    conn.execute(
        "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
        "ballast_value, num_holdings) VALUES ('2024-05-01', 0, 0, 0, 0)");
  });
  // Id 5 follows the four seeded ones. A snapshot without rows is found and has an empty list,
  // unlike the unknown id 42.
  EXPECT_TRUE(get_snapshot_holdings(dbs.mgr, 5, std::nullopt).holdings.empty());
}

TEST(SnapshotCommands, ChangesHistoryAndSummary) {
  zarn::testing::ManagedDatabases dbs;
  EXPECT_EQ(json::text(get_snapshots_summary(dbs.mgr, std::nullopt)),
            R"({"total_snapshots":0,"from_date":null,"to_date":null,"current_snapshot":null})");
  EXPECT_EQ(error_of([&] { get_portfolio_changes(dbs.mgr, std::nullopt, std::nullopt, kToday); }),
            "Need at least 2 snapshots to calculate changes");
  dbs.on_user(seed_history);

  struct Window {
    std::optional<std::int32_t> days;
    const char* dates;
  };
  // Newest first, and the window has no upper end, so April 1 is in although it lies after today.
  // 30 days reach back to March 1 inclusive, and 0 days to today. A negative count gives nothing,
  // although counting back -1 days would land on April 1, where a snapshot exists.
  const Window windows[] = {{std::nullopt, "2024-04-01 2024-03-31 2024-03-01 2024-02-29 "},
                            {30, "2024-04-01 2024-03-31 2024-03-01 "},
                            {0, "2024-04-01 2024-03-31 "},
                            {-1, ""}};
  for (const Window& w : windows) {
    EXPECT_EQ(dates(get_portfolio_history(dbs.mgr, w.days, std::nullopt, kToday)), w.dates);
  }

  const PortfolioChanges all = get_portfolio_changes(dbs.mgr, std::nullopt, std::nullopt, kToday);
  EXPECT_EQ(all.from_date, "2024-02-29");
  EXPECT_EQ(all.to_date, "2024-04-01");
  EXPECT_DOUBLE_EQ(all.total_change_percent, 30);
  // Zero days leave March 31 and April 1, just the two snapshots a comparison needs.
  EXPECT_EQ(get_portfolio_changes(dbs.mgr, 0, std::nullopt, kToday).from_date, "2024-03-31");
  EXPECT_EQ(error_of([&] { get_portfolio_changes(dbs.mgr, -1, std::nullopt, kToday); }),
            "Need at least 2 snapshots to calculate changes");

  // The ids are compared in the order given, not by date, so the change runs from April back to
  // February: -300 / 1300 is about -23.08 percent. The oldest_snapshot field holds the first id,
  // here the later date.
  EXPECT_EQ(json::text(get_portfolio_changes_by_id(dbs.mgr, 1, 2, std::nullopt)),
            R"({"from_date":"2024-04-01","to_date":"2024-02-29","total_change":-300.0,)"
            R"("total_change_percent":-23.076923076923077,"in_market_change":-200.0,)"
            R"("ballast_change":-100.0,"oldest_snapshot":{"snapshot_id":1,)"
            R"("snapshot_date":"2024-04-01","total_value":1300.0,"in_market_value":1000.0,)"
            R"("ballast_value":300.0,"num_holdings":2},"newest_snapshot":{"snapshot_id":2,)"
            R"("snapshot_date":"2024-02-29","total_value":1000.0,"in_market_value":800.0,)"
            R"("ballast_value":200.0,"num_holdings":2}})");
  EXPECT_EQ(error_of([&] { get_portfolio_changes_by_id(dbs.mgr, 1, 42, std::nullopt); }),
            "core error: database error: Query returned no rows");

  // The current snapshot is the one with the latest date. It has id 1, so neither the highest id
  // nor the last insertion decides.
  const SnapshotsSummary summary = get_snapshots_summary(dbs.mgr, std::nullopt);
  EXPECT_EQ(summary.total_snapshots, 4);
  EXPECT_EQ(summary.from_date, "2024-02-29");
  EXPECT_EQ(summary.to_date, "2024-04-01");
  EXPECT_EQ(summary.current_snapshot->snapshot_id, 1);
}

TEST(SnapshotCommands, SymbolPriceHistoryOldestFirst) {
  zarn::testing::ManagedDatabases dbs;
  dbs.on_user(seed_history);
  const auto history = [&](const std::string& symbol, std::optional<std::int32_t> days) {
    return json::text(get_symbol_price_history(dbs.mgr, symbol, days, std::nullopt, kToday));
  };
  // Oldest first, the reverse of the portfolio history. March 1 stays as a point with a null price
  // because VTI has a row there, while March 31 has no such row and is skipped.
  EXPECT_EQ(history("VTI", std::nullopt), R"([{"snapshotDate":"2024-02-29","currentPrice":200.0},)"
                                          R"({"snapshotDate":"2024-03-01","currentPrice":null},)"
                                          R"({"snapshotDate":"2024-04-01","currentPrice":250.5}])");
  EXPECT_EQ(history("VTI", 30), R"([{"snapshotDate":"2024-03-01","currentPrice":null},)"
                                R"({"snapshotDate":"2024-04-01","currentPrice":250.5}])");
  EXPECT_EQ(history("VTI", -1), "[]");
  // Symbols match by exact case, and one that matches nothing gives an empty list, not an error.
  EXPECT_EQ(history("vti", std::nullopt), "[]");
  EXPECT_EQ(history("NEVER", std::nullopt), "[]");
}
