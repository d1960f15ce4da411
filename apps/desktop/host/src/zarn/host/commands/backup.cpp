#include "zarn/host/commands/backup.hpp"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <system_error>

#include "zarn/core/io/input_file.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/startup.hpp"

namespace zarn::host::commands {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

bool metadata_readable(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Journal files of a database that no connection holds any more; left beside
// a file that is swapped, SQLite would play them into the new content.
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

// The system's error number when the file's data cannot be put on disk (a
// full disk may show only here), else 0.
int sync_error(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

// The user's own texts for a path that cannot serve as input.
template <typename F>
auto input_checked(F&& work) {
  try {
    return work();
  } catch (const CoreError& e) {
    throw AppError::io(e.cause());
  }
}

// Copies the open backup, from the descriptor that was checked, to `target`.
void copy_backup(io::InputFile& from, const fs::path& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw AppError::io("Failed to restore database: " + os_error_message(errno));
  const auto fail = [&](int err) {
    ::close(fd);
    remove_quietly(target);
    throw AppError::io("Failed to restore database: " + os_error_message(err));
  };
  try {
    for (std::string chunk = from.read(kCopyChunk); !chunk.empty(); chunk = from.read(kCopyChunk)) {
      for (std::size_t done = 0; done < chunk.size();) {
        const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno);
        done += static_cast<std::size_t>(n);
      }
    }
  } catch (const CoreError& e) {
    ::close(fd);
    remove_quietly(target);
    throw AppError::io("Failed to restore database: " + e.cause());
  }
  if (::fsync(fd) != 0) fail(errno);
  ::close(fd);
}

// The first bytes of every SQLite database, read where the file begins
// without moving the descriptor's position.
bool has_sqlite_header(int fd) {
  static constexpr std::array<char, 16> kMagic = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                  'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  std::array<char, 16> header{};
  ssize_t n;
  do {
    n = ::pread(fd, header.data(), header.size(), 0);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(header.size()) && header == kMagic;
}

// A database the library opens and finds sound.
bool is_sound_database(const fs::path& p) {
  try {
    db::Connection conn = db::Connection::open(p.string(), SQLITE_OPEN_READONLY);
    const std::string verdict = conn.query_row<std::string>(
        "PRAGMA quick_check", {}, [](const db::Row& r) { return r.get_text(0); });
    return verdict == "ok";
  } catch (const db::Error&) {
    return false;
  }
}

SchemaState schema_state_of(const fs::path& p) {
  db::Connection conn = db::Connection::open(p.string(), SQLITE_OPEN_READONLY);
  return schema_state(conn);
}

// Runs the migrations on the staged file and leaves it whole in the main
// file, with no journal beside it.
void bring_to_current_schema(const fs::path& staged) {
  {
    db::Connection conn = open_write_connection(staged);
    run_migrations(conn);
    conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  remove_sidecars(staged);
}

// Refuses a staged copy that is no database of this program, and migrates
// an older one; a current one stays as it is, byte for byte. Throws AppError
// naming `backup_file`; the staged copy is then removed.
void prepare_staged(const fs::path& staged, std::string_view backup_file) {
  const auto refuse = [&](std::string_view why) {
    remove_sidecars(staged);
    remove_quietly(staged);
    throw AppError::io(std::string(why) + std::string(backup_file));
  };
  if (!is_sound_database(staged)) refuse("Backup file is not a SQLite database: ");
  const SchemaState state = schema_state_of(staged);
  remove_sidecars(staged);
  if (state.kind == SchemaState::Kind::Empty || state.kind == SchemaState::Kind::Foreign) {
    refuse("Backup file is not a ZARN Terminal database: ");
  }
  if (state.kind == SchemaState::Kind::Newer) {
    refuse(
        fmt::format("Backup file was written by a newer version of ZARN Terminal (it records "
                    "the migration \"{}\", unknown to this version): ",
                    state.unknown));
  }
  if (state.kind == SchemaState::Kind::Current) return;
  try {
    bring_to_current_schema(staged);
  } catch (const std::exception& e) {
    refuse(std::string("Backup file cannot be brought to the current schema (") + e.what() + "): ");
  }
}

// "<stem>.db", else "<stem>_2.db", "<stem>_3.db", ...: never an existing file.
fs::path unique_path(const fs::path& dir, const std::string& stem) {
  fs::path candidate = dir / (stem + ".db");
  for (int n = 2; metadata_readable(candidate); ++n)
    candidate = dir / fmt::format("{}_{}.db", stem, n);
  return candidate;
}

// Where a copy is written before it is renamed to `target`: a name no backup
// or safety copy ever has, so a copy cut short is never taken for one.
constexpr std::string_view kUnfinishedPrefix = ".unfinished_";

fs::path unfinished_path(const fs::path& target) {
  return target.parent_path() / (std::string(kUnfinishedPrefix) + target.filename().string());
}

// Writes the database as SQLite sees it (a log's commits included) to a new
// "<stem>.db" (or "<stem>_N.db") in `folder`: into the unfinished name first,
// flushed, then renamed into place. A failure leaves no file of either name
// and throws AppError::IoError `failure` + the cause.
fs::path copy_into_place(db::Connection& conn, const fs::path& folder, const std::string& stem,
                         std::string_view failure) {
  // Bound as a parameter, never spliced into the statement.
  const fs::path target = fs::absolute(unique_path(folder, stem));
  const fs::path unfinished = unfinished_path(target);
  const auto fail = [&](const std::string& cause) {
    remove_sidecars(unfinished);
    remove_quietly(unfinished);
    throw AppError::io(std::string(failure) + cause);
  };
  remove_sidecars(unfinished);
  remove_quietly(unfinished);
  try {
    conn.execute("VACUUM INTO ?1", {unfinished.string()});
  } catch (const db::Error& e) {
    fail(e.what());
  }
  if (const int err = sync_error(unfinished); err != 0) fail(os_error_message(err));
  std::error_code ec;
  fs::rename(unfinished, target, ec);
  if (ec) fail(os_error_message(ec.value()));
  flush(folder, O_DIRECTORY);
  return target;
}

// The live content as SQLite sees it, a journal's commits included.
fs::path take_safety_copy(db::Connection& live, const fs::path& folder, const std::string& stamp) {
  try {
    live.roll_back_open_transaction();
  } catch (const db::Error& e) {
    throw AppError::io(std::string("Failed to create safety backup: ") + e.what());
  }
  return copy_into_place(live, folder, "zarn_pre_restore_" + stamp,
                         "Failed to create safety backup: ");
}

fs::path restore_staging_path(const fs::path& live) {
  return live.string() + ".restoring";
}

}  // namespace

void remove_unfinished_copies(const fs::path& live) {
  const fs::path staged = restore_staging_path(live);
  remove_sidecars(staged);
  remove_quietly(staged);
  std::error_code ec;
  for (fs::directory_iterator it(live.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(kUnfinishedPrefix)) remove_quietly(it->path());
  }
}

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
  input_checked([&] { io::refuse_nul(folder); });
  if (backup_dir && !metadata_readable(folder)) {
    throw AppError::io("Directory does not exist: " + *backup_dir);
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw AppError::io("Failed to create backup directory: " + os_error_message(ec.value()));
  const fs::path target =
      with_connection(mgr, DataSource::Portfolio, Access::Read, [&](db::Connection& conn) {
        return copy_into_place(conn, folder, "zarn_backup_" + backup_stamp(now),
                               "VACUUM INTO failed: ");
      });
  return "Database backed up to: " + target.string();
}

std::string restore_database(ConnectionManager& mgr, const fs::path& data_dir,
                             std::string_view backup_file,
                             std::chrono::system_clock::time_point now) {
  const fs::path live = database_path(data_dir);
  const fs::path backup(backup_file);
  input_checked([&] { io::refuse_nul(backup); });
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
  io::InputFile source =
      input_checked([&] { return io::InputFile::open(backup, io::kMaxDatabaseFileBytes); });
  // Before anything is copied: a large file that is no database is refused at once.
  if (!has_sqlite_header(source.descriptor())) {
    throw AppError::io("Backup file is not a SQLite database: " + std::string(backup_file));
  }

  // No step runs on the user database until it is back in service.
  ConnectionManager::Slot& slot = mgr.slot(true);
  const std::lock_guard lock(slot.mutex);

  // The copy that is checked and migrated is the one that goes into place.
  const fs::path staged = restore_staging_path(live);
  remove_sidecars(staged);
  remove_quietly(staged);
  copy_backup(source, staged);
  prepare_staged(staged, backup_file);

  std::optional<fs::path> safety;
  if (slot.conn) {
    try {
      safety = take_safety_copy(*slot.conn, live.parent_path(), backup_stamp(now));
    } catch (const AppError&) {
      remove_quietly(staged);
      throw;
    }
  }

  // Closing the last connection folds a write-ahead log into the file; its
  // journals must not outlive the content they belong to.
  slot.conn.reset();
  remove_sidecars(live);
  fs::rename(staged, live, ec);
  const std::error_code rename_error = ec;
  if (!rename_error) flush(live.parent_path(), O_DIRECTORY);
  remove_quietly(staged);
  // Whatever happened, the user connection goes back on the file in place.
  try {
    slot.conn.emplace(open_user_connection(live));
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
  using namespace dispatch;
  table.add(command("backup_database", Kind::Sync, params(opt<Text>("backupPath")),
                    [](Db db, const MaybeText& backup_dir) {
                      return backup_database(db.mgr, db.app.data_dir, backup_dir,
                                             std::chrono::system_clock::now());
                    }));
  table.add(command("restore_database", Kind::Sync, params(arg<Text>("backupFilePath")),
                    [](Db db, const std::string& backup_file) {
                      return restore_database(db.mgr, db.app.data_dir, backup_file,
                                              std::chrono::system_clock::now());
                    }));
}

}  // namespace zarn::host::commands
