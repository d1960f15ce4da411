#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// One thing the user must know of the user database, and the copies beside
// it that a restore can put in its place in one step (the newest backup and
// the newest safety copy, for a damaged file).
struct DatabaseNotice {
  std::string text;
  std::vector<std::string> restorable{};
};

constexpr auto fields(json::Of<DatabaseNotice>) {
  using N = DatabaseNotice;
  return std::tuple{json::field("text", &N::text), json::field("restorable", &N::restorable)};
}

// What the user must know of the user database, asked once the first screen
// is drawn: what the start did with a file it could not use, and whether the
// file is damaged (from then on each write is refused) with the copies that
// can replace it. Runs the start's check of the file if it is still to run.
std::vector<DatabaseNotice> check_database_file(ConnectionManager& mgr, const AppContext& app);

void register_database_check_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
