#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/test_db.hpp"

using zarn::db::Connection;
using zarn::db::Error;
using zarn::db::Row;

TEST(Sqlite, StrictReadsNameTheColumn) {
  Connection conn = zarn::testing::memory_db();
  conn.execute_batch("CREATE TABLE t(a, b, category); INSERT INTO t VALUES (1, 2.5, NULL);");
  auto read = [&](auto getter) {
    return conn.query_row<int>("SELECT a, b, category FROM t", {}, [&](const Row& r) {
      getter(r);
      return 0;
    });
  };
  EXPECT_NO_THROW(read([](const Row& r) { EXPECT_EQ(r.get_double(0), 1.0); }));
  EXPECT_NO_THROW(read([](const Row& r) { EXPECT_FALSE(r.get_opt_text(2).has_value()); }));
  try {
    read([](const Row& r) { r.get_text(2); });
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid column type Null at index: 2, name: category");
  }
  try {
    read([](const Row& r) { r.get_i64(1); });
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid column type Real at index: 1, name: b");
  }
}

TEST(Sqlite, NoRowsAndBoundParameters) {
  Connection conn = zarn::testing::memory_db();
  conn.execute_batch("CREATE TABLE t(x TEXT)");
  // A value with quotes travels as a bound parameter, never as SQL text.
  conn.execute("INSERT INTO t VALUES (?1)", {"it's'; DROP TABLE t; --"});
  EXPECT_EQ(conn.query_row<std::string>("SELECT x FROM t", {},
                                        [](const Row& r) { return r.get_text(0); }),
            "it's'; DROP TABLE t; --");
  try {
    conn.query_row<int>("SELECT 1 FROM t WHERE x = ?1", {"nope"}, [](const Row&) { return 1; });
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Query returned no rows");
  }
}

TEST(Sqlite, SavepointRollsBackUnlessCommitted) {
  Connection conn = zarn::testing::memory_db();
  conn.execute_batch("CREATE TABLE t(x)");
  {
    zarn::db::Savepoint sp(conn, "sp_test");
    conn.execute("INSERT INTO t VALUES (1)");
  }
  {
    zarn::db::Savepoint sp(conn, "sp_test");
    conn.execute("INSERT INTO t VALUES (2)");
    sp.commit();
  }
  EXPECT_EQ(conn.query_row<std::int64_t>("SELECT group_concat(x) FROM t", {},
                                         [](const Row& r) { return std::stoll(r.get_text(0)); }),
            2);
  EXPECT_FALSE(conn.in_transaction());
}

// A transaction, and a savepoint opened outside one, hold the write lock from
// their first moment; left without commit they give it back with nothing written.
TEST(Sqlite, WriteTransactionsTakeTheLockAtOnce) {
  zarn::testing::TempDir dir;
  const std::string path = (dir / "locks.db").string();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  Connection conn = Connection::open(path, flags);
  conn.execute_batch("PRAGMA journal_mode = WAL; CREATE TABLE t(x)");
  Connection other = Connection::open(path, flags);
  const auto other_can_write = [&] {
    try {
      other.execute_batch("BEGIN IMMEDIATE; ROLLBACK");
      return true;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "database is locked");
      return false;
    }
  };
  const auto rows = [&] {
    return conn.query_row<std::int64_t>("SELECT count(*) FROM t", {},
                                        [](const Row& r) { return r.get_i64(0); });
  };
  {
    zarn::db::Transaction transaction(conn);
    EXPECT_FALSE(other_can_write());
    conn.execute("INSERT INTO t VALUES (1)");
    {
      zarn::db::Savepoint nested(conn, "nested");
      conn.execute("INSERT INTO t VALUES (2)");
    }
    EXPECT_EQ(rows(), 1);
  }
  EXPECT_TRUE(other_can_write());
  EXPECT_EQ(rows(), 0);
  {
    zarn::db::Savepoint outermost(conn, "outermost");
    EXPECT_FALSE(other_can_write());
    conn.execute("INSERT INTO t VALUES (3)");
    outermost.commit();
  }
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_TRUE(other_can_write());
  EXPECT_EQ(rows(), 1);
}

TEST(Sqlite, KeptStatementsStartAfreshOnEveryRun) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "zarn-kept-statements.db";
  std::filesystem::remove(path);
  {
    Connection conn = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    conn.execute_batch("CREATE TABLE t(x INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    const auto count = [&](std::initializer_list<zarn::db::Value> params) {
      return conn.query_row<std::int64_t>("SELECT count(*) FROM t WHERE ?1 IS NULL OR x > ?1",
                                          params, [](const Row& r) { return r.get_i64(0); });
    };
    EXPECT_EQ(count({std::int64_t{1}}), 2);
    EXPECT_EQ(count({}), 3);  // the binding of the run before is gone

    // The same text run inside its own rows reads on a statement of its own.
    int pairs = 0;
    const std::string_view all = "SELECT x FROM t ORDER BY x";
    conn.for_each_row(all, {}, [&](const Row& outer) {
      conn.for_each_row(all, {},
                        [&](const Row& inner) { pairs += outer.get_i64(0) <= inner.get_i64(0); });
    });
    EXPECT_EQ(pairs, 6);

    // A query that stopped at its first row holds no lock on the file.
    EXPECT_EQ(conn.query_optional<std::int64_t>(all, {}, [](const Row& r) { return r.get_i64(0); }),
              1);
    Connection other = Connection::open(path.string(), SQLITE_OPEN_READWRITE);
    EXPECT_EQ(other.execute("INSERT INTO t VALUES (4)"), 1);
    EXPECT_EQ(count({}), 4);
  }
  std::filesystem::remove(path);
}

// What a connection's statements wrote, as they ran: a kept statement names
// its tables at every run, though SQLite's authorizer saw them only when it
// was prepared; a trigger's and a foreign-key action's tables count, a
// temporary table's do not.
TEST(Sqlite, StatementsNoteTheTablesTheyWriteEachTimeTheyRun) {
  Connection conn = zarn::testing::memory_db();
  conn.execute_batch(R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE parent(id INTEGER PRIMARY KEY);
CREATE TABLE child(parent_id INTEGER REFERENCES parent(id) ON DELETE CASCADE);
CREATE TABLE log(n);
CREATE TRIGGER logged AFTER INSERT ON parent BEGIN INSERT INTO log VALUES (NEW.id); END;
CREATE TEMP TABLE scratch(n);
)sql");
  conn.table_writes().take();
  using Tables = std::set<std::string>;
  const struct {
    const char* sql;
    Tables written;
  } cases[] = {
      {"SELECT count(*) FROM parent", {}},
      {"INSERT INTO parent VALUES (NULL)", {"log", "parent"}},
      {"INSERT INTO child SELECT max(id) FROM parent", {"child"}},
      {"INSERT INTO scratch VALUES (1)", {}},
      {"DELETE FROM parent WHERE id = (SELECT min(id) FROM parent)", {"child", "parent"}},
  };
  for (int run = 0; run < 2; ++run) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.sql);
      conn.execute(c.sql);
      EXPECT_EQ(conn.table_writes().take(), c.written);
    }
  }
  // A statement prepared but never run wrote nothing; a batch, each of its own.
  const zarn::db::Statement unrun = conn.prepare("DELETE FROM log");
  EXPECT_EQ(conn.table_writes().take(), Tables{});
  conn.execute_batch("INSERT INTO log VALUES (0); UPDATE child SET parent_id = NULL;");
  EXPECT_EQ(conn.table_writes().take(), (Tables{"child", "log"}));

  // A trigger added since: SQLite prepares the kept statement anew as it
  // runs, and what it writes now counts at that run and the next.
  conn.execute_batch(
      "CREATE TRIGGER counted AFTER INSERT ON child BEGIN INSERT INTO log VALUES (1); END;");
  conn.table_writes().take();
  for (int run = 0; run < 2; ++run) {
    conn.execute("INSERT INTO child SELECT max(id) FROM parent");
    EXPECT_EQ(conn.table_writes().take(), (Tables{"child", "log"}));
  }
}
