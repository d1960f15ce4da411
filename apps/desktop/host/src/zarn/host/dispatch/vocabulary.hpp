#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zarn/host/fwd.hpp"

namespace zarn::host::dispatch {

// The front-end's TypeScript declaration of every command in `table`: its
// kind, its arguments and the type of its answer, the records named by their
// interfaces; and the list of the commands that only read.
std::string script_vocabulary(const CommandTable& table);

// The front-end's TypeScript interfaces of the records the commands in
// `table` take and answer with, by name.
std::string script_records(const CommandTable& table);

// Where `found` departs from the declaration `expected`, for a reader (the
// first differing line, both sides); nothing when they are the same.
std::optional<std::string> vocabulary_mismatch(std::string_view expected, std::string_view found);

}  // namespace zarn::host::dispatch
