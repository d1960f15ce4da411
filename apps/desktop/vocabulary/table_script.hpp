#pragma once

#include <map>
#include <string>

#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/testkit/table_access.hpp"

// The front-end's declaration of the tables each read command of `table`
// reads, from which the page knows which answers a write makes stale.
std::string script_tables(const zarn::host::dispatch::CommandTable& table,
                          const std::map<std::string, zarn::testing::Tables>& tables_read);
