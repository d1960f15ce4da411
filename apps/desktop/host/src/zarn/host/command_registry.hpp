#pragma once

#include "zarn/host/dispatch/command_table.hpp"

namespace zarn::host {

// Every command of the program, each family's in turn.
dispatch::CommandTable build_command_table();

}  // namespace zarn::host
