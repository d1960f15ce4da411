#pragma once

#include <sqlite3.h>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::testing {

inline db::Connection memory_db() {
  db::Connection conn =
      db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  conn.execute_batch("PRAGMA foreign_keys = ON;");
  return conn;
}

}  // namespace zarn::testing
