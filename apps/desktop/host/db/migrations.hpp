#pragma once

#include "sqlite/connection.hpp"

namespace zarn::host {

// Brings a database to the current schema. Every step is repeatable and runs
// on every call; each migration's name is recorded once in schema_migrations.
// Throws AppError (Core when the base schema fails, Database otherwise).
void run_migrations(db::Connection& conn);

}  // namespace zarn::host
