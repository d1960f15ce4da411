#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// "%Y%m%d_%H%M%S" in local time, the stamp of backup and safety-copy names.
std::string backup_stamp(std::chrono::system_clock::time_point now);

// Writes a compacted copy of the user database, "zarn_backup_<stamp>.db" (a
// name taken: "zarn_backup_<stamp>_2.db", ...), into `backup_dir` (absent:
// `data_dir`), holding the user connection's lock for the copy. The copy
// appears under its name only once whole. Returns the user's report. Throws
// AppError.
std::string backup_database(ConnectionManager& mgr, const std::filesystem::path& data_dir,
                            const std::optional<std::string>& backup_dir,
                            std::chrono::system_clock::time_point now);

// The verdict a restore of `backup_file` would reach, reached the same way:
// the path checked, the file copied beside the live database and the copy
// judged (then removed). Lets the page say so before it asks whether to
// restore. Throws AppError with the restore's own texts.
void check_backup_file(ConnectionManager& mgr, const std::filesystem::path& data_dir,
                       std::string_view backup_file);

// Puts a backup in place of the user database: the file must be a regular
// file other than the live one; it is copied to a private file beside the
// live one, and that copy must be judged a sound database of this program;
// it is brought to the current schema, then under the user connection's lock
// a safety copy "zarn_pre_restore_<stamp>.db" of the live content is written
// (by SQLite, or byte for byte when SQLite cannot read the live file), and
// the judged copy replaces the live file in one rename with the connection
// closed and reopened. Any failure before the rename leaves the live database
// as it was.
std::string restore_database(ConnectionManager& mgr, const std::filesystem::path& data_dir,
                             std::string_view backup_file,
                             std::chrono::system_clock::time_point now);

// The newest backup ("zarn_backup_...") and the newest safety copy
// ("zarn_pre_restore_...") in `data_dir`, those of the two there are.
std::vector<std::filesystem::path> newest_copies(const std::filesystem::path& data_dir);

// Removes what a restore or a backup that never finished left beside `live`.
void remove_unfinished_copies(const std::filesystem::path& live);

void register_backup_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
