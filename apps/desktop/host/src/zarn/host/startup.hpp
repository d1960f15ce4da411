#pragma once

#include <filesystem>
#include <string_view>

#include "zarn/host/fwd.hpp"

namespace zarn::host {

inline constexpr std::string_view kAppVersion = ZARN_APP_VERSION;
inline constexpr std::string_view kAppIdentifier = "dev.pellwick.zarnfinance";

// $XDG_DATA_HOME (or ~/.local/share) joined with the identifier. Throws
// AppError::AppDir when neither XDG_DATA_HOME nor HOME is set.
std::filesystem::path default_data_dir();
// The user database inside the data directory. Creates nothing.
std::filesystem::path database_path(const std::filesystem::path& data_dir);
// The versioned demo copy inside the data directory.
std::filesystem::path demo_copy_path(const std::filesystem::path& data_dir);

// Takes the data folder's lock, prepares both databases and stores the
// ConnectionManager, which keeps the lock, in `app`; runs once before any
// command is served. Throws CoreError (opening the user database) or AppError
// (every later step; Message when another process holds the folder or the
// user database belongs to another program or a newer version, which are
// then left untouched).
void setup_app(AppContext& app);

}  // namespace zarn::host
