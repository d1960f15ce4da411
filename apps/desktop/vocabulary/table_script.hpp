#pragma once

#include <string>

#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/testkit/table_access.hpp"

// The front-end's declaration of the tables each command of `table` reads
// (the read commands) or writes (the others), from which the page knows what
// a write makes stale.
std::string script_tables(const zarn::host::dispatch::CommandTable& table,
                          const zarn::testing::CommandTables& tables);
