/*
 * Checks how holdings become dated snapshots, how their value splits into in-market and ballast,
 * and how stored snapshots are listed and compared. The database tests fill a fresh database
 * through the helpers here, call the snapshot functions, and read the result back from the
 * returned values or straight from the tables. Creation is tested as all or nothing: a repeated
 * date replaces its contents, and a failure leaves no rows behind.
 */
#include "zarn/core/snapshot/snapshot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zarn/core/error.hpp"
#include "zarn/core/schema.hpp"
#include "zarn/testkit/test_db.hpp"

using zarn::CoreError;
using zarn::HoldingSnapshotRow;
using zarn::db::Connection;
using zarn::db::Row;

namespace {

Connection snapshot_db() {
  return zarn::testing::program_db();
}

// Holdings of one account: (symbol, category, value, cost).
void hold(Connection& conn, const char* symbol, const char* category, double value, double cost) {
  // A symbol already present keeps its first category, since the insert is then ignored. A null
  // category is stored as no category, which differs from an empty text.
  conn.execute("INSERT OR IGNORE INTO symbols (symbol, description, category) VALUES (?1, '', ?2)",
               {symbol, category ? zarn::db::Value(category) : zarn::db::Value()});
  // The parameters are bound as cost, then value, the reverse of this function's arguments; the
  // gain is value minus cost.
  conn.execute(
      "INSERT INTO holdings (symbol, account_name, quantity, cost_basis, current_value, "
      "total_gain_loss_dollars) VALUES (?1, 'Individual', 1, ?2, ?3, ?3 - ?2)",
      {symbol, cost, value});
}

// Keeps the order in which the history is loaded, so comparing the text checks the order as well
// as the contents. Values are cut to whole numbers.
std::string history_rows(Connection& conn, std::int64_t id) {
  std::string out;
  for (const auto& h : zarn::load_holding_history(conn, id)) {
    out += h.symbol + "=" + std::to_string(static_cast<int>(h.total_value)) + ";";
  }
  return out;
}

// A table name cannot be a bound parameter in SQL, so it is joined into the text; callers pass
// literals.
std::int64_t count(Connection& conn, const char* table) {
  return conn.query_row<std::int64_t>(std::string("SELECT count(*) FROM ") + table, {},
                                      [](const Row& r) { return r.get_i64(0); });
}

// Ballast is derived as the total minus the in-market part, so the two always add up: 1000 and 600
// give 400.
void add_snapshot(Connection& conn, const char* date, double total, double in_market) {
  conn.execute(
      "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
      "ballast_value, num_holdings) VALUES (?1, ?2, ?3, ?2 - ?3, 0)",
      {date, total, in_market});
}

// A fixed day keeps the listing windows independent of the clock.
const zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(31)};

}  // namespace

TEST(SnapshotSplit, CashLikeSymbolsAndBallastCategories) {
  const auto row = [](const char* symbol, std::optional<std::string> category, double value) {
    HoldingSnapshotRow r;
    r.symbol = symbol;
    r.category = std::move(category);
    r.total_value = value;
    return r;
  };
  // The values are distinct powers of two, so a sum shows exactly which rows went into it: one
  // misplaced row cannot be hidden by another.
  const std::vector<HoldingSnapshotRow> rows = {
      row("CASHX", "Equity", 1),           // listed as cash-like: ballast
      row("cashx", "Equity", 2),           // the listing is case-sensitive
      row("NOCAT", std::nullopt, 4),       // no category: in-market
      row("MMF", "Money Market Fund", 8),  // ballast
      row("BND", "Bond ETF", 16),          // ballast
      row("TRS", "US TREASURIES", 32),     // lower-cased before matching
      row("EMPTY", "", 64),                // in-market
      row("EQ", "U.S. Equity", 128),       // in-market
      row("ALT", "Alternatives (cash-secured)", 256),
  };
  // The listing wins over the category: CASHX is ballast although its category is Equity. The sums
  // are 198 in-market and 313 ballast.
  const auto [in_market, ballast] = zarn::split_in_market_ballast(rows, {"CASHX"});
  EXPECT_EQ(in_market, 2 + 4 + 64 + 128);
  EXPECT_EQ(ballast, 1 + 8 + 16 + 32 + 256);
}

TEST(SnapshotFromHoldings, NothingOfValueIsNoSnapshotAndADateKeepsItsId) {
  Connection conn = snapshot_db();
  EXPECT_EQ(zarn::create_snapshot_from_holdings(conn, "2024-03-01"), std::nullopt);
  EXPECT_EQ(count(conn, "portfolio_snapshots"), 0);

  hold(conn, "VTI", "U.S. Equity", 600, 500);
  hold(conn, "BND", "Bond ETF", 300, 320);
  hold(conn, "SGOV", nullptr, 100, 100);
  hold(conn, "ZERO", nullptr, 0, 10);  // no value: not part of a snapshot
  conn.execute("INSERT INTO cashlike_inclusions (symbol) VALUES ('SGOV')");
  // BND is ballast by its category and SGOV, which has none, by the listing: 300 + 100 = 400. ZERO
  // is left out, hence three holdings.
  const auto first = *zarn::create_snapshot_from_holdings(conn, "2024-03-05");
  EXPECT_EQ(first.snapshot_date, "2024-03-05");
  EXPECT_EQ(first.total_value, 1000);
  EXPECT_EQ(first.in_market_value, 600);
  EXPECT_EQ(first.ballast_value, 400);
  EXPECT_EQ(first.holdings_count, 3);
  EXPECT_EQ(history_rows(conn, first.snapshot_id), "VTI=600;BND=300;SGOV=100;");
  // The gain is 300 - 320 = -20, and its percentage is taken of the cost: -20 / 320 = -6.25.
  EXPECT_EQ(conn.query_row<std::string>(
                "SELECT gain_loss_dollar || '|' || gain_loss_percent || '|' || quantity || '|' "
                "|| account_positions || '|' || cost_basis || '|' || is_cost_basis_approximate "
                "FROM holding_history WHERE symbol = 'BND'",
                {}, [](const Row& r) { return r.get_text(0); }),
            "-20.0|-6.25|1.0|1|320.0|0");

  // Running the same date again keeps the snapshot's id but replaces its holdings, so BND must
  // vanish from the history and the total falls to 700.
  conn.execute("DELETE FROM holdings WHERE symbol = 'BND'");
  const auto second = *zarn::create_snapshot_from_holdings(conn, "2024-03-05");
  EXPECT_EQ(second.snapshot_id, first.snapshot_id);
  EXPECT_EQ(second.total_value, 700);
  EXPECT_EQ(history_rows(conn, first.snapshot_id), "VTI=600;SGOV=100;");
  EXPECT_EQ(count(conn, "portfolio_snapshots"), 1);
}

TEST(SnapshotFromHoldings, FailureLeavesNoPartialSnapshot) {
  Connection conn = snapshot_db();
  hold(conn, "VTI", nullptr, 600, 500);
  hold(conn, "BND", nullptr, 300, 320);
  // The trigger refuses the BND row alone, so the failure strikes while the snapshot is being
  // written and whatever was already inserted must be undone.
  conn.execute_batch(R"sql(
    CREATE TRIGGER forced_failure BEFORE INSERT ON holding_history WHEN NEW.symbol = 'BND'
    BEGIN SELECT RAISE(ABORT, 'forced failure'); END;
  )sql");
  try {
    zarn::create_snapshot_from_holdings(conn, "2024-03-05");
    ADD_FAILURE() << "no error";
  } catch (const CoreError& e) {
    EXPECT_STREQ(e.what(), "database error: forced failure");
  }
  EXPECT_EQ(count(conn, "portfolio_snapshots"), 0);
  EXPECT_EQ(count(conn, "holding_history"), 0);
  EXPECT_FALSE(conn.in_transaction());
}

TEST(SnapshotFromHoldings, WithoutCashLikeTableNothingIsBallastByListing) {
  // A file from before the cash-like list: the base schema alone.
  Connection conn = zarn::testing::memory_db();
  zarn::apply_base_schema(conn);
  hold(conn, "SGOV", nullptr, 100, 100);
  ::testing::internal::CaptureStderr();
  // SGOV has neither a listing nor a category, so its whole value counts as in-market. The missing
  // table must pass without a message on stderr.
  const auto created = *zarn::create_snapshot_from_holdings(conn, "2024-03-05");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(created.in_market_value, 100);
  EXPECT_EQ(created.ballast_value, 0);
}

TEST(SnapshotList, DayWindows) {
  Connection conn = snapshot_db();
  for (const char* date : {"2024-02-29", "2024-03-01", "2024-03-31", "2024-04-01"}) {
    add_snapshot(conn, date, 1, 1);
  }
  const auto dates = [&](std::optional<std::int32_t> days) {
    std::string out;
    for (const auto& s : zarn::list_snapshots(conn, days, kToday)) out += s.snapshot_date + " ";
    return out;
  };
  EXPECT_EQ(dates(std::nullopt), "2024-04-01 2024-03-31 2024-03-01 2024-02-29 ");
  // Thirty days before 2024-03-31 is 2024-03-01, and that day is included. The window has no upper
  // end, so the snapshot dated after today stays in.
  EXPECT_EQ(dates(30), "2024-04-01 2024-03-31 2024-03-01 ");
  EXPECT_EQ(dates(0), "2024-04-01 2024-03-31 ");
  // A negative window is empty by rule. Plain subtraction would start it at 2024-04-01 and let
  // that snapshot through.
  EXPECT_EQ(dates(-1), "");
}

TEST(SnapshotCompare, ChangesBetweenTwoSnapshots) {
  Connection conn = snapshot_db();
  // On a fresh table these three rows take the ids 1, 2 and 3, which the comparisons below rely
  // on.
  add_snapshot(conn, "2024-03-01", 0, 0);
  add_snapshot(conn, "2024-03-05", 1000, 600);
  add_snapshot(conn, "2024-03-09", 1200, 900);

  // A change from a total of zero has no meaningful percentage and is reported as 0.
  const auto from_zero = zarn::compare_snapshots(conn, 1, 2);
  EXPECT_EQ(from_zero.total_change, 1000);
  EXPECT_EQ(from_zero.total_change_percent, 0);

  // The percentage is of the first snapshot's total: 200 / 1000 = 20. Ballast goes from 400 to
  // 300, hence -100.
  const auto up = zarn::compare_snapshots(conn, 2, 3);
  const auto down = zarn::compare_snapshots(conn, 3, 2);
  EXPECT_EQ(up.from_date, "2024-03-05");
  EXPECT_EQ(up.to_date, "2024-03-09");
  EXPECT_DOUBLE_EQ(up.total_change_percent, 20);
  EXPECT_EQ(up.in_market_change, 300);
  EXPECT_EQ(up.ballast_change, -100);
  EXPECT_EQ(down.total_change, -200);
  EXPECT_EQ(down.in_market_change, -300);
  EXPECT_EQ(down.ballast_change, 100);
  // Oldest and newest follow the order of the arguments, not the dates: here the oldest is the
  // snapshot with the later date.
  EXPECT_EQ(down.oldest_snapshot.snapshot_id, 3);
  EXPECT_EQ(down.newest_snapshot.snapshot_date, "2024-03-05");

  try {
    zarn::compare_snapshots(conn, 2, 42);
    ADD_FAILURE() << "no error";
  } catch (const CoreError& e) {
    EXPECT_STREQ(e.what(), "database error: Query returned no rows");
  }
  // An unknown id gives an empty history, whereas comparing with it is an error.
  EXPECT_TRUE(zarn::load_holding_history(conn, 42).empty());
}
