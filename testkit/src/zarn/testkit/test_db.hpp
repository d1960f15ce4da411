#pragma once

#include <sqlite3.h>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/host/db/migrations.hpp"

namespace zarn::testing {

inline db::Connection memory_db() {
  db::Connection conn =
      db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  conn.execute_batch("PRAGMA foreign_keys = ON;");
  return conn;
}

// A database with the program's schema, made by the very steps start-up runs
// (the base schema and every migration): what the code under test meets in
// a user's file.
inline db::Connection program_db() {
  db::Connection conn = memory_db();
  host::run_migrations(conn);
  return conn;
}

}  // namespace zarn::testing
