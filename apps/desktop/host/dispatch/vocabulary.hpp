#pragma once

#include <string>

#include "dispatch/command_table.hpp"

namespace zarn::host::dispatch {

// The front-end's TypeScript declaration of every command in `table`: its
// arguments (without `source`, which the page adds to every call) and the type
// of its answer, the records named by their interfaces.
std::string script_vocabulary(const CommandTable& table);

}  // namespace zarn::host::dispatch
