#pragma once

#include <filesystem>
#include <optional>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// The user's Downloads folder, as `xdg-user-dir DOWNLOAD` names it:
// XDG_DOWNLOAD_DIR of user-dirs.dirs when set, otherwise $HOME/Downloads.
std::filesystem::path downloads_folder();
// Starts the file browser on the Downloads folder without waiting for it.
// Throws AppError::message("Failed to open Downloads: " + the system's text).
void open_downloads_folder();
// Re-applies the base schema to the user database; refused on the demo one.
void init_database(ConnectionManager& mgr, std::optional<DataSource> source);

void register_host_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
