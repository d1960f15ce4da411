#include "commands/backup.hpp"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>

#include "app_error.hpp"
#include "startup.hpp"

namespace zarn::host::commands {

namespace fs = std::filesystem;
using dispatch::Json;

namespace {

bool metadata_readable(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Journal files of a database that no connection holds any more.
void remove_sidecars(const fs::path& db) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) remove_quietly(db.string() + suffix);
}

// Best effort: data that cannot be flushed is still in the page cache.
void flush(const fs::path& p, int extra_flags = 0) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | extra_flags);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The SQLite header, and a database the library opens and finds sound.
bool is_sqlite_database(const fs::path& p) {
  static constexpr std::array<char, 16> kMagic = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  std::array<char, 16> header{};
  std::ifstream in(p, std::ios::binary);
  if (!in.read(header.data(), header.size()) || header != kMagic) return false;
  try {
    db::Connection conn = db::Connection::open(p.string(), SQLITE_OPEN_READONLY);
    const std::string verdict = conn.query_row<std::string>(
        "PRAGMA quick_check", {}, [](const db::Row& r) { return r.get_text(0); });
    return verdict == "ok";
  } catch (const db::Error&) {
    return false;
  }
}

// "<stem>.db", else "<stem>_2.db", "<stem>_3.db", ...: never an existing file.
fs::path unique_path(const fs::path& dir, const std::string& stem) {
  fs::path candidate = dir / (stem + ".db");
  for (int n = 2; metadata_readable(candidate); ++n)
    candidate = dir / fmt::format("{}_{}.db", stem, n);
  return candidate;
}

}  // namespace

std::string backup_stamp(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("{:%Y%m%d_%H%M%S}", local);
}

std::string backup_database(ConnectionManager& mgr, const fs::path& data_dir,
                            const std::optional<std::string>& backup_dir,
                            std::chrono::system_clock::time_point now) {
  const fs::path folder = backup_dir ? fs::path(*backup_dir) : data_dir;
  if (backup_dir && !metadata_readable(folder)) {
    throw AppError::io("Directory does not exist: " + *backup_dir);
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw AppError::io("Failed to create backup directory: " + os_error_message(ec.value()));
  // Bound as a parameter, never spliced into the statement.
  const fs::path target = fs::absolute(folder / ("zarn_backup_" + backup_stamp(now) + ".db"));
  with_connection(mgr, true, false, [&](db::Connection& conn) {
    try {
      conn.execute("VACUUM INTO ?1", {target.string()});
    } catch (const db::Error& e) {
      throw AppError::io(std::string("VACUUM INTO failed: ") + e.what());
    }
  });
  return "Database backed up to: " + target.string();
}

std::string restore_database(ConnectionManager& mgr, const fs::path& data_dir,
                             std::string_view backup_file,
                             std::chrono::system_clock::time_point now) {
  const fs::path live = database_path(data_dir);
  const fs::path backup(backup_file);
  std::error_code ec;
  const fs::file_status st = fs::status(backup, ec);
  if (ec || st.type() == fs::file_type::not_found) {
    throw AppError::io("Backup file does not exist: " + std::string(backup_file));
  }
  if (!fs::is_regular_file(st)) {
    throw AppError::io("Backup path is not a file: " + std::string(backup_file));
  }
  if (fs::equivalent(backup, live, ec)) {
    throw AppError::io("Backup file is the live database: " + std::string(backup_file));
  }

  // No step runs on the user database until it is back in service.
  ConnectionManager::Slot& slot = mgr.slot(true);
  const std::lock_guard lock(slot.mutex);

  // The copy that is checked is the one that goes into place.
  const fs::path staged = live.string() + ".restoring";
  remove_quietly(staged);
  fs::copy_file(backup, staged, ec);
  if (ec) {
    remove_quietly(staged);
    throw AppError::io("Failed to restore database: " + os_error_message(ec.value()));
  }
  flush(staged);
  const bool valid = is_sqlite_database(staged);
  remove_sidecars(staged);
  if (!valid) {
    remove_quietly(staged);
    throw AppError::io("Backup file is not a SQLite database: " + std::string(backup_file));
  }

  std::optional<fs::path> safety;
  if (metadata_readable(live)) {
    safety = unique_path(live.parent_path(), "zarn_pre_restore_" + backup_stamp(now));
    fs::copy_file(live, *safety, ec);
    if (ec) {
      remove_quietly(*safety);
      remove_quietly(staged);
      throw AppError::io("Failed to create safety backup: " + os_error_message(ec.value()));
    }
    flush(*safety);
  }

  slot.conn.reset();
  remove_sidecars(live);
  fs::rename(staged, live, ec);
  const std::error_code rename_error = ec;
  if (!rename_error) flush(live.parent_path(), O_DIRECTORY);
  remove_quietly(staged);
  // Whatever happened, the user connection goes back on the file in place.
  try {
    slot.conn.emplace(open_write_connection(live));
    slot.broken = false;
  } catch (const CoreError& e) {
    throw AppError::io(std::string("Failed to restore database: ") + e.what());
  }
  if (rename_error) {
    throw AppError::io("Failed to restore database: " + os_error_message(rename_error.value()));
  }
  if (!safety) return "Database restored successfully.";
  return "Database restored successfully. Previous database backed up to: " + safety->string();
}

void register_backup_commands(dispatch::CommandTable& table) {
  using dispatch::Args;
  using dispatch::Kind;
  table.add({"backup_database", Kind::Sync, {"backupPath"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const auto backup_dir = a.opt_text("backupPath");
               return Json(backup_database(mgr, a.app().data_dir, backup_dir,
                                           std::chrono::system_clock::now()));
             }});
  table.add({"restore_database", Kind::Sync, {"backupFilePath"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const std::string backup_file = a.text("backupFilePath");
               return Json(restore_database(mgr, a.app().data_dir, backup_file,
                                            std::chrono::system_clock::now()));
             }});
}

}  // namespace zarn::host::commands
