#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// Symbols the user counts as cash-like reserves, by symbol (byte order). The
// typed symbol is trimmed and upper-cased; the returned list shows the change.
std::vector<std::string> list_cashlike_inclusions(ConnectionManager& mgr,
                                                  std::optional<DataSource> source);
// A symbol not in `symbols` fails on the foreign key.
std::vector<std::string> add_cashlike_inclusion(ConnectionManager& mgr, std::string_view symbol,
                                                std::optional<DataSource> source);
std::vector<std::string> remove_cashlike_inclusion(ConnectionManager& mgr, std::string_view symbol,
                                                   std::optional<DataSource> source);

void register_cashlike_inclusions_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
