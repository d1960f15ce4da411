#include "zarn/host/db/migrations.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "zarn/core/schema.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/testkit/crafted_databases.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/test_db.hpp"

using zarn::db::Connection;
using zarn::db::Row;

namespace {

std::vector<std::string> recorded(Connection& conn) {
  return conn.query_all<std::string>(
      "SELECT name || '@' || executed_at FROM schema_migrations ORDER BY name", {},
      [](const Row& r) { return r.get_text(0); });
}

std::int64_t count(Connection& conn, const char* sql) {
  return conn.query_row<std::int64_t>(sql, {}, [](const Row& r) { return r.get_i64(0); });
}

}  // namespace

TEST(Migrations, RecordsEveryNameOnceAndRepeatsSafely) {
  Connection conn = zarn::testing::memory_db();
  zarn::host::run_migrations(conn);
  const auto names = conn.query_all<std::string>("SELECT name FROM schema_migrations ORDER BY name",
                                                 {}, [](const Row& r) { return r.get_text(0); });
  const std::span<const std::string_view> known = zarn::host::migration_names();
  std::vector<std::string> expected(known.begin(), known.end());
  std::ranges::sort(expected);
  EXPECT_EQ(names, expected);

  conn.execute("UPDATE schema_migrations SET executed_at = '2000-01-01 00:00:00'");
  const auto before = recorded(conn);
  zarn::host::run_migrations(conn);
  EXPECT_EQ(recorded(conn), before);
  for (const char* table :
       {"cashlike_inclusions", "cash_flows", "app_state", "allocation_decisions",
        "allocation_decision_legs", "counterfactual_prices", "account_aliases"}) {
    EXPECT_EQ(
        count(conn, ("SELECT count(*) FROM sqlite_master WHERE name = '" + std::string(table) + "'")
                        .c_str()),
        1)
        << table;
  }
}

TEST(Migrations, CostBackfillOfAFileFromBeforeMigrationsWereRecorded) {
  Connection conn = zarn::testing::memory_db();
  zarn::apply_base_schema(conn);
  conn.execute_batch(R"sql(
    INSERT INTO symbols(symbol, description) VALUES ('AAA', 'A'), ('OLD', 'sold');
    INSERT INTO portfolio_snapshots(snapshot_date, total_value, in_market_value, ballast_value,
                                    num_holdings) VALUES ('2024-01-01', 1, 1, 0, 2);
    INSERT INTO holding_history(snapshot_id, symbol, total_value) VALUES (1, 'AAA', 1), (1, 'OLD', 0);
  )sql");
  zarn::host::run_migrations(conn);
  const auto rows = [&] {
    return conn.query_all<std::string>(
        "SELECT symbol || ':' || ifnull(cost_basis, 'null') || ':' || is_cost_basis_approximate "
        "FROM holding_history ORDER BY symbol",
        {}, [](const Row& r) { return r.get_text(0); });
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"AAA:0.0:1", "OLD:0.0:1"}));

  conn.execute(
      "INSERT INTO holdings(symbol, account_name, quantity, cost_basis) VALUES "
      "('AAA', 'X', 1, 70), ('AAA', 'Y', 1, 30)");
  conn.execute(
      "UPDATE holding_history SET cost_basis = NULL, is_cost_basis_approximate = 0 "
      "WHERE symbol = 'AAA'");
  conn.execute(
      "UPDATE holding_history SET cost_basis = 5, is_cost_basis_approximate = 0 "
      "WHERE symbol = 'OLD'");
  // A database with every migration recorded is not written at all.
  zarn::host::run_migrations(conn);
  EXPECT_EQ(rows(), (std::vector<std::string>{"AAA:null:0", "OLD:5.0:0"}));

  // Nor are its rows when a later step is still to run: a recorded
  // backfill never runs again.
  conn.execute("DELETE FROM schema_migrations WHERE name = '015_history_snapshot_index'");
  zarn::host::run_migrations(conn);
  EXPECT_EQ(rows(), (std::vector<std::string>{"AAA:null:0", "OLD:5.0:0"}));

  // Until the backfill is recorded, it fills only rows without a cost basis,
  // from the current holdings.
  conn.execute("DELETE FROM schema_migrations WHERE name = '009_holding_history_cost_basis'");
  zarn::host::run_migrations(conn);
  EXPECT_EQ(rows(), (std::vector<std::string>{"AAA:100.0:1", "OLD:5.0:0"}));
}

TEST(Migrations, CashBackfillTouchesOnlyConfirmedDecisions) {
  Connection conn = zarn::testing::memory_db();
  zarn::host::run_migrations(conn);
  conn.execute_batch(R"sql(
    INSERT INTO transactions(order_date, settlement_date, symbol, quantity, price, action_type,
                             account_id) VALUES ('2024-01-02', '2024-01-03', 'AAA', 1, 10, 'BUY', 'X');
    INSERT INTO allocation_decisions(id, account_id, status) VALUES
      (1, 'X', 'confirmed'), (2, 'X', 'confirmed'), (3, 'X', 'dismissed');
    INSERT INTO allocation_decision_legs(decision_id, transaction_id, role, amount_attributed)
      VALUES (2, 1, 'destination', 10);
    DELETE FROM schema_migrations WHERE name = '012_allocation_decision_backfill_cash_type';
  )sql");
  zarn::host::run_migrations(conn);
  EXPECT_EQ(conn.query_all<std::string>(
                "SELECT id || ':' || destination_type FROM allocation_decisions ORDER BY id", {},
                [](const Row& r) { return r.get_text(0); }),
            (std::vector<std::string>{"1:cash", "2:security", "3:security"}));
}

// A current database is only read: its run needs no write lock, so it goes
// through at once while another connection holds that lock.
TEST(Migrations, ACurrentDatabaseIsOnlyRead) {
  zarn::testing::TempDir dir;
  const auto path = dir / "current.db";
  Connection conn = zarn::host::open_user_connection(path);
  zarn::host::run_migrations(conn);
  Connection other = zarn::host::open_user_connection(path);
  other.execute_batch("BEGIN IMMEDIATE");
  conn.set_busy_timeout(0);
  EXPECT_NO_THROW(zarn::host::run_migrations(conn));

  // One migration left to run needs the lock.
  other.execute_batch("DELETE FROM schema_migrations WHERE name = '013_account_aliases'");
  other.execute_batch("COMMIT; BEGIN IMMEDIATE");
  EXPECT_THROW(zarn::host::run_migrations(conn), zarn::host::AppError);
}

// An index, view or trigger of ours that a file lacks (one added to the
// schema after the file was written) is made by the next run, whatever the
// file records.
TEST(Migrations, AnIndexOfOursAddedLaterIsMade) {
  Connection conn = zarn::testing::memory_db();
  zarn::host::run_migrations(conn);
  conn.execute_batch("DROP INDEX idx_transactions_symbol_cover; DROP VIEW sleeve_summary");
  EXPECT_EQ(zarn::host::schema_state(conn).kind, zarn::host::SchemaState::Kind::Older);
  zarn::host::run_migrations(conn);
  EXPECT_EQ(zarn::host::schema_state(conn).kind, zarn::host::SchemaState::Kind::Current);
  EXPECT_EQ(conn.query_row<std::int64_t>("SELECT count(*) FROM sqlite_schema WHERE name IN "
                                         "('idx_transactions_symbol_cover', 'sleeve_summary')",
                                         {}, [](const Row& r) { return r.get_i64(0); }),
            2);
}

// A file an older version left, its last migrations not yet run, is ours:
// the statements it holds are those this build's steps write at its version.
TEST(Migrations, AnOlderVersionsFileIsBroughtToTheCurrentSchema) {
  zarn::testing::TempDir dir;
  zarn::testing::make_real_database(dir / "real.db");
  zarn::testing::make_older_database(dir / "real.db", dir / "older.db");
  Connection conn = zarn::host::open_write_connection(dir / "older.db");
  EXPECT_EQ(zarn::host::schema_state(conn).kind, zarn::host::SchemaState::Kind::Older);
  zarn::host::run_migrations(conn);
  EXPECT_EQ(zarn::host::schema_state(conn).kind, zarn::host::SchemaState::Kind::Current);
  EXPECT_EQ(count(conn, "SELECT count(*) FROM transactions"), 200);
}
