#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::host {

// What SQLite's quick check finds wrong in a database, in its words, or
// nothing when every page reads as it should. Reads the whole file. Throws
// db::Error for a failure that tells nothing of the file (a lock held, a
// file that is no database).
std::optional<std::string> damage_of(db::Connection& conn);

// What the user is told when the user database at `path` is damaged: what
// was found, and what to do.
std::string damaged_database_notice(const std::filesystem::path& path, std::string_view damage);

// The refusal of every write while the user database is known damaged.
inline constexpr std::string_view kDamagedWritesText =
    "the database file is damaged, so no change is saved; restore a backup first";

}  // namespace zarn::host
