#include "zarn/host/startup.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/backup.hpp"
#include "zarn/host/commands/onboarding.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/data_folder_lock.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/db/judged_note.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/disk_files.hpp"
#include "zarn/host/heap_policy.hpp"

namespace zarn::host {

namespace {

bool force_demo_extract() {
  const char* v = std::getenv("ZARN_FORCE_DEMO_EXTRACT");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

void migrate_user_database(const std::filesystem::path& path) {
  db::Connection conn = open_write_connection(path);
  run_migrations(conn);
}

// How the user database opens, and for one that cannot be used, why.
struct Prepared {
  UserOpen open;
  std::optional<std::string> damage{};
};

// Prepares the user database: a new or older file is judged whole first (the
// steps write into it), a current one after the first screen unless it is
// known unchanged since it was last judged sound and closed cleanly; one
// that cannot be read (a broken header or schema, a damaged older file) is
// not opened at all, so that the window still offers a way back. Nothing is
// written into a file before it is judged. Throws AppError for a file that is
// another program's or a newer version's.
Prepared prepare_user_database(const std::filesystem::path& path) {
  if (!metadata_readable(path)) {
    migrate_user_database(path);
    return {UserOpen::Working};
  }
  const Verdict verdict = judge_schema_of_file(path);
  switch (verdict.kind) {
    case Verdict::Kind::Foreign:
      throw AppError::message(foreign_database_text(verdict.detail));
    case Verdict::Kind::Newer:
      throw AppError::message(newer_database_text(verdict.detail));
    case Verdict::Kind::NotADatabase:
      return {UserOpen::Closed, "file is not a database"};
    case Verdict::Kind::Damaged:
      return {UserOpen::Closed, verdict.detail};
    case Verdict::Kind::OutOfTime:
      return {UserOpen::Closed, std::string(kNotJudgedInTimeText)};
    case Verdict::Kind::Current:
      return {JudgedNote(path).holds() ? UserOpen::Working : UserOpen::ReadOnly};
    case Verdict::Kind::Empty:
    case Verdict::Kind::Older:
      break;
  }
  if (std::optional<std::string> damage = damage_of_file(path)) {
    return {UserOpen::Closed, std::move(damage)};
  }
  migrate_user_database(path);
  return {UserOpen::Working};
}

std::filesystem::path shipped_demo(const std::filesystem::path& resource_dir) {
  return resource_dir / "resources" / "demo.db";
}

// Copies the shipped demo database beside the user database under a
// temporary name and renames it into place, so a crash never leaves half a copy.
void place_demo_copy(const std::filesystem::path& resource_dir,
                     const std::filesystem::path& demo_path) {
  const std::filesystem::path shipped = shipped_demo(resource_dir);
  if (!metadata_readable(shipped)) {
    throw AppError::app_dir("Bundled demo.db not found at " + shipped.string());
  }
  std::filesystem::path tmp = demo_path;
  tmp.replace_extension(".tmp");
  std::error_code ec;
  std::filesystem::copy_file(shipped, tmp, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) throw AppError::io(os_error_message(ec.value()));
  flush_to_disk(tmp);
  std::filesystem::rename(tmp, demo_path, ec);
  if (ec) throw AppError::io(os_error_message(ec.value()));
}

// Whether the demo copy holds exactly the shipped bytes. Only a regular
// file is read: whatever else lies at its name (a FIFO, a link) differs.
bool laid_as_shipped(const std::filesystem::path& shipped, const std::filesystem::path& copy) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(shipped, ec);
  if (ec || !std::filesystem::is_regular_file(std::filesystem::symlink_status(copy, ec)) ||
      std::filesystem::file_size(copy, ec) != size || ec) {
    return false;
  }
  std::ifstream a(shipped, std::ios::binary);
  std::ifstream b(copy, std::ios::binary);
  std::array<char, 1 << 16> x{};
  std::array<char, 1 << 16> y{};
  while (a && b) {
    a.read(x.data(), x.size());
    b.read(y.data(), y.size());
    if (a.gcount() != b.gcount() || !std::equal(x.begin(), x.begin() + a.gcount(), y.begin())) {
      return false;
    }
  }
  return a.eof() && b.eof();
}

// A full disk refuses the onboarding state's update, not the start: the
// user's data still shows, and each write says why it fails.
void reconcile_unless_disk_full(ConnectionManager& mgr) {
  try {
    commands::reconcile_onboarding_state(mgr);
  } catch (const AppError& e) {
    if (!e.disk_full()) throw;
  }
}

// The start's check of a current file not known sound, run while the first
// screen reads it read-only: the whole judge, on the connection that is to
// write, holding the file's write lock so that what it judged is what the
// program then writes into. A file that is not sound stays as it is, every
// write refused; one that another program holds is checked again at the
// next write; a sound one goes to work.
std::optional<std::string> judge_user_database(ConnectionManager& mgr,
                                               const std::filesystem::path& path) {
  mgr.judged_note().unknown();
  std::optional<std::string> refusal;
  try {
    db::Connection writer = open_write_connection(path);
    const HeldVerdict held = judge_holding_lock(writer);
    if (held.verdict.kind != Verdict::Kind::Current) {
      mgr.refuse_writes(write_refusal_of(held.verdict));
      return unsound_database_notice(path, held.verdict);
    }
    mgr.judged_note().judged_sound();
    refusal = mgr.put_to_work(std::move(writer), held.data_version);
  } catch (const db::Error& e) {
    if (e.code() != SQLITE_BUSY) {
      mgr.refuse_writes(fmt::format("the database file could not be checked: {}", e.what()));
      return std::nullopt;
    }
    mgr.refuse_writes(std::string(kLockedWritesText));
    mgr.defer_check([&mgr, path] { return judge_user_database(mgr, path); });
    return locked_database_notice(path);
  } catch (const std::exception& e) {
    // The file stays read-only; each write then says why it fails.
    mgr.judged_note().unknown();
    mgr.refuse_writes(
        fmt::format("the database file could not be opened for changes: {}", e.what()));
    return std::nullopt;
  }
  if (refusal) return std::nullopt;
  mgr.refuse_writes(std::nullopt);
  reconcile_unless_disk_full(mgr);
  return std::nullopt;
}

// A file of no bytes holds no portfolio, yet SQLite reads it as a new, empty
// one: it is kept aside as it was found and the user is told, and the start
// makes a new database in its place. A log beside it may hold the data, and
// SQLite reads it then, so such a file stays.
void keep_aside_empty_file(AppContext& app, const std::filesystem::path& user_path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(user_path, ec) ||
      std::filesystem::file_size(user_path, ec) != 0 || ec) {
    return;
  }
  const std::filesystem::path log = user_path.string() + "-wal";
  if (std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) != 0) return;
  const std::filesystem::path aside =
      user_path.parent_path() / ("portfolio_empty_" + commands::backup_stamp(app.clock()) + ".db");
  std::filesystem::rename(user_path, aside, ec);
  if (ec) throw AppError::io(os_error_message(ec.value()));
  app.start_notices.push_back(fmt::format(
      "The database file {} was empty (0 bytes), so it was kept aside as {} and a new, empty "
      "portfolio was made. If your data belongs there, restore a backup in Settings.",
      user_path.string(), aside.string()));
}

}  // namespace

std::filesystem::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / kAppIdentifier;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    throw AppError::app_dir("could not resolve the data directory: HOME is not set");
  }
  return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
}

std::filesystem::path database_path(const std::filesystem::path& data_dir) {
  return data_dir / "portfolio.db";
}

std::filesystem::path demo_copy_path(const std::filesystem::path& data_dir) {
  return data_dir / ("demo-" + std::string(kAppVersion) + ".db");
}

void setup_app(AppContext& app) {
  keep_freed_heap_memory();
  std::error_code ec;
  std::filesystem::create_directories(app.data_dir, ec);
  if (ec) throw AppError::io(os_error_message(ec.value()));
  // Taken before anything in the folder is touched: a running program may be
  // in the middle of a restore.
  DataFolderLock folder_lock = DataFolderLock::acquire(app.data_dir, FolderHolder::Program);

  const std::filesystem::path user_path = database_path(app.data_dir);
  // A restore or a backup cut short leaves its unfinished copy; the live file
  // never depends on it.
  commands::remove_unfinished_copies(user_path);
  keep_aside_empty_file(app, user_path);
  const Prepared prepared = prepare_user_database(user_path);

  // The demo copy is judged by what it is: the shipped file's bytes, laid
  // again otherwise, with nothing beside it that SQLite would read into it.
  const std::filesystem::path demo_path = demo_copy_path(app.data_dir);
  if (force_demo_extract() || !laid_as_shipped(shipped_demo(app.resource_dir), demo_path)) {
    place_demo_copy(app.resource_dir, demo_path);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    remove_quietly(demo_path.string() + suffix);
  }

  auto mgr = std::make_shared<ConnectionManager>(demo_path, user_path, std::move(folder_lock),
                                                 prepared.open);
  switch (prepared.open) {
    case UserOpen::Working:
      mgr->judged_note().judged_sound();
      reconcile_unless_disk_full(*mgr);
      break;
    case UserOpen::ReadOnly:
      mgr->defer_check([&m = *mgr, user_path] { return judge_user_database(m, user_path); });
      break;
    case UserOpen::Closed:
      // Left as it is until a restore replaces it.
      mgr->refuse_writes(std::string(kDamagedWritesText));
      mgr->defer_check([notice = damaged_database_notice(user_path, *prepared.damage, false)] {
        return std::optional<std::string>(notice);
      });
      break;
  }
  app.conn_mgr = std::move(mgr);
}

}  // namespace zarn::host
