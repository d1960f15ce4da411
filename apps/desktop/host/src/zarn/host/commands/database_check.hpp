#pragma once

#include <string>
#include <vector>

#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// What the user must know of the user database, asked once the first screen
// is drawn: what the start did with a file it could not use, and whether the
// file is damaged (from then on each write is refused). Runs the start's
// check of the file if it is still to run.
std::vector<std::string> check_database_file(ConnectionManager& mgr, const AppContext& app);

void register_database_check_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
