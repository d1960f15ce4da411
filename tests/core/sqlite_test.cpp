#include <gtest/gtest.h>

#include "sqlite/connection.hpp"
#include "test_db.hpp"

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
