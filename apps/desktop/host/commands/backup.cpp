#include "commands/backup.hpp"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "app_error.hpp"
#include "db/migrations.hpp"
#include "io/input_file.hpp"
#include "startup.hpp"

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

std::set<std::string> texts_of(db::Connection& conn, std::string_view sql) {
  const std::vector<std::string> rows =
      conn.query_all<std::string>(sql, {}, [](const db::Row& r) { return r.get_text(0); });
  return {rows.begin(), rows.end()};
}

std::set<std::string> table_names(db::Connection& conn) {
  return texts_of(
      conn, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
}

// The tables and migration records of a database of this program, read
// from a fresh one.
struct ProgramSchema {
  std::set<std::string> tables;
  std::set<std::string> migrations;
};

const ProgramSchema& program_schema() {
  static const ProgramSchema schema = [] {
    db::Connection fresh = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE);
    run_migrations(fresh);
    return ProgramSchema{table_names(fresh), texts_of(fresh, "SELECT name FROM schema_migrations")};
  }();
  return schema;
}

// Foreign: none of the program's tables (an old database of the program may
// lack the later ones). Current: every migration recorded.
enum class SchemaState { Foreign, Older, Current };

SchemaState schema_state(const fs::path& p) {
  const ProgramSchema& program = program_schema();
  db::Connection conn = db::Connection::open(p.string(), SQLITE_OPEN_READONLY);
  const std::set<std::string> tables = table_names(conn);
  if (std::ranges::none_of(tables, [&](const auto& t) { return program.tables.contains(t); })) {
    return SchemaState::Foreign;
  }
  if (!tables.contains("schema_migrations")) return SchemaState::Older;
  const std::set<std::string> recorded = texts_of(conn, "SELECT name FROM schema_migrations");
  return std::ranges::includes(recorded, program.migrations) ? SchemaState::Current
                                                             : SchemaState::Older;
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
  if (!is_sqlite_database(staged)) refuse("Backup file is not a SQLite database: ");
  const SchemaState state = schema_state(staged);
  remove_sidecars(staged);
  if (state == SchemaState::Foreign) refuse("Backup file is not a ZARN Terminal database: ");
  if (state == SchemaState::Current) return;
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

// The live content as SQLite sees it, a journal's commits included.
fs::path take_safety_copy(db::Connection& live, const fs::path& folder, const std::string& stamp) {
  const fs::path safety = unique_path(folder, "zarn_pre_restore_" + stamp);
  try {
    if (live.in_transaction()) live.execute_batch("ROLLBACK");
    live.execute("VACUUM INTO ?1", {safety.string()});
  } catch (const db::Error& e) {
    remove_quietly(safety);
    throw AppError::io(std::string("Failed to create safety backup: ") + e.what());
  }
  flush(safety);
  return safety;
}

fs::path restore_staging_path(const fs::path& live) {
  return live.string() + ".restoring";
}

}  // namespace

void remove_restore_leftovers(const fs::path& live) {
  const fs::path staged = restore_staging_path(live);
  remove_sidecars(staged);
  remove_quietly(staged);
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

  // No step runs on the user database until it is back in service.
  ConnectionManager::Slot& slot = mgr.slot(true);
  const std::lock_guard lock(slot.mutex);

  // The copy that is checked and migrated is the one that goes into place.
  const fs::path staged = restore_staging_path(live);
  remove_restore_leftovers(live);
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
