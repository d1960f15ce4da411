/*
 * Exercises with_connection on real SQLite files: which connection a step gets, what it may
 * change, and how its errors and unfinished transactions are handled. Tests set up a Fixture,
 * build a ConnectionManager on its two paths and pass it steps as callables, whose results come
 * back to the caller. Where timing matters, a second thread is parked inside a write step by a
 * pair of promises, so the overlap is certain and not a matter of luck. The last tests cover
 * stored app state and the bookkeeping of read lanes.
 */
#include "zarn/host/db/connection_manager.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "zarn/host/db/app_state.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/dispatch/read_lanes.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/temp_dir.hpp"

using namespace zarn::host;
using zarn::db::Connection;
using zarn::db::Row;

namespace {

struct Fixture {
  // Declared first because the two paths are built from it, and therefore destroyed last.
  zarn::testing::TempDir dir;
  std::filesystem::path demo = dir / "demo.db";
  std::filesystem::path user = dir / "profile" / "portfolio.db";

  // Only the demo gets its tables here; tests that need tables in the user's database run the
  // migrations themselves.
  Fixture() { zarn::testing::migrated_database(demo); }
};

// Reads no table, so it works on a database that has not been migrated.
std::int64_t one(Connection& c) {
  return c.query_row<std::int64_t>("SELECT 1", {}, [](const Row& r) { return r.get_i64(0); });
}

}  // namespace

TEST(ConnectionManager, DemoWriteRefusedWithoutLockingWhileDemoReadsGoOn) {
  Fixture f;
  ConnectionManager mgr(f.demo, f.user);
  std::promise<void> locked;
  std::promise<void> release;
  // locked is set from inside the step, so once the main thread passes its wait the writer's
  // connection is surely in use, and it stays so until release.
  std::thread holder([&] {
    with_connection(mgr, DataSource::Portfolio, Access::Write, [&](Connection&) {
      locked.set_value();
      release.get_future().wait();
    });
  });
  locked.get_future().wait();
  try {
    // If this refusal waited for the held connection, the test would hang, since release is set
    // only further down.
    with_connection(mgr, DataSource::Demo, Access::Write,
                    [](Connection&) { FAIL() << "body must not run"; });
    FAIL();
  } catch (const AppError& e) {
    EXPECT_STREQ(e.what(), "demo portfolio is read-only");
    EXPECT_EQ(e.kind(), AppError::Kind::DemoReadOnly);
  }
  EXPECT_EQ(with_connection(mgr, DataSource::Demo, Access::Read, one), 1);
  release.set_value();
  holder.join();
}

TEST(ConnectionManager, DemoConnectionRefusesChangesAtTheDatabaseLevel) {
  Fixture f;
  ConnectionManager mgr(f.demo, f.user);
  try {
    // Read access gets the step past the manager's own check, so it is SQLite that refuses the
    // INSERT; the "database error: " prefix shows this.
    with_connection(mgr, DataSource::Demo, Access::Read,
                    [](Connection& c) { c.execute("INSERT INTO categories(name) VALUES ('x')"); });
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("database error: ", 0), 0u) << e.what();
  }
}

// Whether the step ran on a connection that cannot write: a read connection.
bool on_read_connection(Connection& c) {
  // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, so only 1
  // counts.
  return sqlite3_db_readonly(c.handle(), "main") == 1;
}

std::int64_t categories(Connection& c) {
  return c.query_row<std::int64_t>("SELECT count(*) FROM categories", {},
                                   [](const Row& r) { return r.get_i64(0); });
}

// A read on a lane takes a read connection of its own: it goes on while a
// write holds the writer's connection, sees what was committed before it,
// and can change nothing, on the demo as on the user's database. A write
// step on a lane still takes the writer's.
TEST(ConnectionManager, ReadsOnALaneGoOnBesideTheWriter) {
  Fixture f;
  ConnectionManager mgr(f.demo, f.user);
  with_connection(mgr, DataSource::Portfolio, Access::Write,
                  [](Connection& c) { run_migrations(c); });
  std::promise<void> writing;
  std::promise<void> release;
  std::thread writer([&] {
    with_connection(mgr, DataSource::Portfolio, Access::Write, [&](Connection& c) {
      // IMMEDIATE takes SQLite's write lock at once. The row is inserted but uncommitted when
      // writing is signalled, so the read below meets a transaction in progress.
      c.execute_batch("BEGIN IMMEDIATE");
      c.execute("INSERT INTO categories(name) VALUES ('pending')");
      writing.set_value();
      release.get_future().wait();
      c.execute_batch("COMMIT");
    });
  });
  writing.get_future().wait();
  // The launch policy is explicit because a deferred task would never become ready in wait_for.
  // The lane is made inside the task, on the thread that does the reading.
  auto beside = std::async(std::launch::async, [&] {
    const ReadLane lane(2);
    return with_connection(mgr, DataSource::Portfolio, Access::Read, categories);
  });
  const bool went_on = beside.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Released before the assertion: a failed ASSERT leaves the test, and by then the writer must be
  // joined and a blocked read able to finish.
  release.set_value();
  writer.join();
  ASSERT_TRUE(went_on) << "the read waited for the writer";
  // The read finished before COMMIT, so the pending row must not be counted; the same count after
  // the commit gives 1.
  EXPECT_EQ(beside.get(), 0);

  const ReadLane lane(2);
  EXPECT_EQ(with_connection(mgr, DataSource::Portfolio, Access::Read, categories), 1);
  for (const DataSource source : {DataSource::Portfolio, DataSource::Demo}) {
    EXPECT_TRUE(with_connection(mgr, source, Access::Read, on_read_connection));
    try {
      with_connection(mgr, source, Access::Read, [](Connection& c) {
        c.execute("INSERT INTO categories(name) VALUES ('x')");
      });
      FAIL();
    } catch (const AppError& e) {
      EXPECT_EQ(std::string(e.what()), "database error: attempt to write a readonly database");
    }
  }
  // The lane is still in scope here, so this shows that the kind of access decides, not the lane
  // alone.
  EXPECT_FALSE(with_connection(mgr, DataSource::Portfolio, Access::Write, on_read_connection));
  EXPECT_THROW(with_connection(mgr, DataSource::Demo, Access::Write, on_read_connection), AppError);
}

// Without a log a reader would hold up the writer: a file in another form
// is read on the writer's connection, lane or not.
TEST(ConnectionManager, AFileWithoutALogIsReadOnTheWritersConnection) {
  Fixture f;
  ConnectionManager mgr(f.demo, f.user);
  // Sets the rollback journal in place of the write-ahead log. It comes before any read on a lane,
  // since SQLite can leave the log only while no other connection uses the file.
  with_connection(mgr, DataSource::Portfolio, Access::Write,
                  [](Connection& c) { c.execute_batch("PRAGMA journal_mode = DELETE"); });
  const ReadLane lane(0);
  EXPECT_FALSE(with_connection(mgr, DataSource::Portfolio, Access::Read, on_read_connection));
}

TEST(ConnectionManager, ErrorsAreTranslatedAndOpenTransactionsRolledBack) {
  Fixture f;
  ConnectionManager mgr(f.demo, f.user);
  with_connection(mgr, DataSource::Portfolio, Access::Write,
                  [](Connection& c) { run_migrations(c); });
  // The step throws with its transaction open and does no rollback itself. The CoreError must come
  // out as an AppError.
  EXPECT_THROW(with_connection(mgr, DataSource::Portfolio, Access::Write,
                               [](Connection& c) {
                                 c.execute_batch("BEGIN");
                                 c.execute("INSERT INTO categories(name) VALUES ('kept?')");
                                 throw zarn::CoreError::missing_csv_files();
                               }),
               AppError);
  const auto n = with_connection(mgr, DataSource::Portfolio, Access::Read, [](Connection& c) {
    // A transaction left open would make a later step's BEGIN fail, as SQLite does not nest them.
    EXPECT_FALSE(c.in_transaction());
    return c.query_row<std::int64_t>("SELECT count(*) FROM categories", {},
                                     [](const Row& r) { return r.get_i64(0); });
  });
  EXPECT_EQ(n, 0);
  try {
    // The return type is spelled out because the body only throws; it makes this a step that
    // yields a value.
    with_connection(mgr, DataSource::Portfolio, Access::Read,
                    [](Connection&) -> int { throw zarn::CoreError::missing_csv_files(); });
  } catch (const AppError& e) {
    EXPECT_STREQ(e.what(), "core error: no csv files found in directory");
  }
  try {
    with_connection(mgr, DataSource::Portfolio, Access::Read,
                    [](Connection& c) { c.execute("SELECT * FROM nowhere"); });
  } catch (const AppError& e) {
    EXPECT_STREQ(e.what(), "database error: no such table: nowhere");
  }
}

TEST(ConnectionManager, UserFolderThatCannotBeCreated) {
  Fixture f;
  const auto blocker = f.dir / "file";
  {
    // Opened only to leave a regular file at this path; the scope closes it again.
    Connection c = open_write_connection(blocker);
  }
  try {
    // A folder cannot be made beneath a regular file, so the constructor itself must throw. Only
    // the prefix is compared below, as the rest is the system's wording.
    ConnectionManager mgr(f.demo, blocker / "sub" / "portfolio.db");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("core error: i/o error: ", 0), 0u) << e.what();
  }
}

TEST(AppState, ReadWriteAndFlags) {
  Fixture f;
  Connection conn = zarn::testing::migrated_database(f.user);
  // A key that was never set gives no value, which differs from a stored "0".
  EXPECT_FALSE(get_app_state(conn, "onboarding.state").has_value());
  set_app_state(conn, "onboarding.state", "new");
  set_app_state(conn, "onboarding.state", "has_data");
  EXPECT_EQ(get_app_state(conn, "onboarding.state"), "has_data");
  set_app_state_bool(conn, "onboarding.step.import_done", false);
  EXPECT_EQ(get_app_state(conn, "onboarding.step.import_done"), "0");
  // Two keys were written in three calls, so a count of 2 shows that setting a key again replaces
  // its row.
  EXPECT_EQ(conn.query_row<std::int64_t>("SELECT count(*) FROM app_state", {},
                                         [](const Row& r) { return r.get_i64(0); }),
            2);
}

// A misuse that would wait for ever stops the program at once and says which
// rule it broke: a lane given back twice (the writer would wait for it), a
// lane given back that no read took.
TEST(ConnectionManagerDeathTest, AMisuseThatWouldHangStopsAtOnceSayingSo) {
  // This style runs the death test in a freshly started copy of the program, so threads of earlier
  // tests do not disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        dispatch::ReadLanes lanes(2);
        const std::size_t lane = lanes.take();
        lanes.give_back(lane);
        lanes.give_back(lane);
      },
      "invariant broken: a read lane is given back once");
  // No take comes first, so the lane is already free and the same rule stops it.
  EXPECT_DEATH(
      {
        dispatch::ReadLanes lanes(2);
        lanes.give_back(1);
      },
      "invariant broken: a read lane is given back once");
}
