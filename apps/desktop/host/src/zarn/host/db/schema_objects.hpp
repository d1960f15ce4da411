#pragma once

#include <map>
#include <optional>
#include <string>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::host::schema {

// One entry of sqlite_schema: its type ("table", "index", "view",
// "trigger") and the statement SQLite keeps for it.
struct Object {
  std::string type;
  std::string sql;
};

// Every object of a database by name, SQLite's own ("sqlite_...") left out.
using Objects = std::map<std::string, Object>;

Objects read_objects(db::Connection& conn);

// How a database's schema stands against the one expected of it.
struct Comparison {
  // What makes it another schema, named: a table missing, a view where a
  // table belongs, a column missing or added, a constraint added, or an
  // object the expected schema does not have.
  std::optional<std::string> refusal;
  // An index, view or trigger of the expected schema is missing (the
  // migrations create it).
  bool incomplete = false;
};

// Where a database's tables are read: in the database itself, which records
// its migrations, or in a migrated copy of its tables (a file from before
// migrations were recorded, which may lack whole tables the migrations add).
enum class Tables { AsRecorded, Migrated };

// The schema a database is held against: the one this build writes at the
// version the database records (what it must have), and at the latest
// version (what it may have: a step of a later migration it has not
// recorded).
struct Expected {
  db::Connection& at_version;
  db::Connection& latest;
};

// Compares a database's `objects` with `expected`; its tables are read from
// `tables_db` as `tables` says. Tables are held by what they hold and refuse
// (columns, checks, foreign and unique keys); indexes, views and triggers by
// their statements.
Comparison compare(const Expected& expected, db::Connection& tables_db, const Objects& objects,
                   Tables tables);

}  // namespace zarn::host::schema
