#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::host {

// Where a database stands against the migrations of this build.
struct SchemaState {
  enum class Kind {
    Empty,    // no tables: a new database
    Foreign,  // another program's, or a schema other than the one this build writes
    Older,    // ours, some migrations (or an index, view or trigger of ours) still to run
    Current,  // ours, every migration recorded
    Newer,    // records a migration this build does not know
  };
  Kind kind;
  std::string unknown{};  // Newer: the first unknown migration's name
  std::string reason{};   // Foreign, when it records migrations of ours: what is not ours
};

// Every migration this build knows, by name in the order they run: a current
// database records each once.
std::span<const std::string_view> migration_names();

// The tables of a current database of this program, schema_migrations
// among them.
const std::set<std::string>& program_tables();

// Reads, never writes: the header and sqlite_schema first, the record of
// migrations only once it is known to be this build's table. Throws
// AppError::Database when the file cannot be read (not a database, damaged).
SchemaState schema_state(db::Connection& conn);
// The same, throwing SQLite's own db::Error.
SchemaState read_schema_state(db::Connection& conn);

// The refusal texts of a database this build does not own.
std::string foreign_database_text(std::string_view reason = {});
std::string newer_database_text(std::string_view unknown_migration);

// Brings a database to the current schema. A current one is left without a
// write; otherwise every step runs, each repeatable, in one write transaction,
// and each migration's name is recorded once in schema_migrations. A foreign
// or newer database is refused untouched with AppError::Message. Throws
// AppError (Core when the base schema fails, Database otherwise).
void run_migrations(db::Connection& conn);

}  // namespace zarn::host
