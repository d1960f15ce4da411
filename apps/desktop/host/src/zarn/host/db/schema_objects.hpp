#pragma once

#include <map>
#include <optional>
#include <string>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::host::schema {

// One row of sqlite_schema: its type ("table", "index", "view", "trigger"),
// the table it belongs to and the statement SQLite keeps for it (none for
// the index SQLite makes for a table's own unique key).
struct Object {
  std::string type;
  std::string table;
  std::optional<std::string> sql;
};

// Every row of a database's sqlite_schema by name, whatever the name, but
// SQLite's own bookkeeping: sqlite_sequence, sqlite_stat1 to sqlite_stat4 as
// SQLite writes them and the statement-less sqlite_autoindex_ indexes.
struct Objects {
  std::map<std::string, Object> by_name;
  // A name sqlite_schema holds twice (only a file written by hand can).
  std::optional<std::string> repeated;
};

Objects read_objects(db::Connection& conn);

// Whether `name` is in both and the same object: type, table and statement.
bool same_object(const Objects& got, const Objects& want, const std::string& name);

// How a database's schema stands against the one expected of it.
struct Comparison {
  // What makes it another schema, naming the object: one missing, one of
  // another type or statement, or one the expected schema does not have.
  std::optional<std::string> refusal;
  // An index, view or trigger of the expected schema is missing (the
  // migrations create it).
  bool incomplete = false;
};

// The schema a database is held against: the one this build writes at the
// version the database records (what it must have), and at the latest
// version (what it may have: a step of a later migration it has not
// recorded).
struct Expected {
  db::Connection& at_version;
  db::Connection& latest;
};

// Compares the `objects` of the database `conn` with `expected`: each by its
// type, table and statement, text for text (statements SQLite rewrote, as
// for an added column, are compared with what the same steps wrote into the
// expected database). A table whose statement differs is named with what
// sets it apart where its columns or constraints tell.
Comparison compare(const Expected& expected, db::Connection& conn, const Objects& objects);

}  // namespace zarn::host::schema
