#include "zarn/host/commands/backup.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "zarn/core/io/input_file.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/disk_files.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/startup.hpp"

namespace zarn::host::commands {

namespace fs = std::filesystem;

namespace {

// Journal files of a database that no connection holds any more; left beside
// a file that is swapped, SQLite would play them into the new content.
// Sidecar names SQLite may give a database's journal, log and log index.
constexpr std::array<std::string_view, 3> kSidecars = {"-journal", "-wal", "-shm"};

void remove_sidecars(const fs::path& db) {
  for (const std::string_view suffix : kSidecars) remove_quietly(db.string() + std::string(suffix));
}

// A copy that is not (or no longer) going anywhere, with its journals.
void remove_unfinished(const fs::path& copy) {
  remove_sidecars(copy);
  remove_quietly(copy);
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

// A backup opened as SQLite reads it: read-only, its write-ahead log (when
// one lies beside it) taken in. What SQLite creates beside the file to read
// it goes again when the reader closes, so the user's folder stays as it was.
class BackupReader {
 public:
  explicit BackupReader(const fs::path& file) {
    for (const std::string_view suffix : kSidecars) {
      const fs::path sidecar = file.string() + std::string(suffix);
      if (!metadata_readable(sidecar)) absent_.push_back(sidecar);
    }
    conn_.emplace(db::Connection::open(file.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX));
  }
  ~BackupReader() {
    conn_.reset();
    for (const fs::path& sidecar : absent_) remove_quietly(sidecar);
  }
  BackupReader(const BackupReader&) = delete;
  BackupReader& operator=(const BackupReader&) = delete;

  db::Connection& conn() { return *conn_; }

 private:
  std::vector<fs::path> absent_;
  std::optional<db::Connection> conn_;
};

// What keeps a judged backup out, or nothing; each text is followed by the
// backup's path.
std::optional<std::string> refusal_of(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::NotADatabase:
      return "Backup file is not a SQLite database: ";
    case Verdict::Kind::Damaged:
      return fmt::format("Backup file is damaged ({}): ", verdict.detail);
    case Verdict::Kind::OutOfTime:
      return fmt::format("Backup file is refused ({}): ", kNotJudgedInTimeText);
    case Verdict::Kind::Empty:
      return "Backup file is not a ZARN Terminal database: ";
    case Verdict::Kind::Foreign:
      if (verdict.detail.empty()) return "Backup file is not a ZARN Terminal database: ";
      return fmt::format("Backup file is not a ZARN Terminal database ({}): ", verdict.detail);
    case Verdict::Kind::Newer:
      return fmt::format(
          "Backup file was written by a newer version of ZARN Terminal (it records the "
          "migration \"{}\", unknown to this version): ",
          verdict.detail);
    case Verdict::Kind::Older:
    case Verdict::Kind::Current:
      break;
  }
  return std::nullopt;
}

// Copies what `backup` holds, page by page as SQLite reads it (a log beside
// it included), into a new database at `staged`. Throws AppError naming
// `backup_file`, with the copy removed.
void copy_pages(const fs::path& backup, const fs::path& staged, std::string_view backup_file) {
  const auto fail = [&](const std::string& why) {
    remove_unfinished(staged);
    throw AppError::io(why + std::string(backup_file));
  };
  try {
    BackupReader reader(backup);
    db::Connection target = db::Connection::open(
        staged.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    const std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> copy(
        sqlite3_backup_init(target.handle(), "main", reader.conn().handle(), "main"),
        sqlite3_backup_finish);
    if (!copy) db::throw_last_error(target.handle());
    const int rc = sqlite3_backup_step(copy.get(), -1);
    if (rc == SQLITE_NOTADB) fail("Backup file is not a SQLite database: ");
    if (rc != SQLITE_DONE)
      fail(fmt::format("Failed to restore database: {}: ", sqlite3_errstr(rc)));
  } catch (const db::Error& e) {
    fail(fmt::format("Failed to restore database: {}: ", e.what()));
  }
  if (const int err = sync_error(staged); err != 0) {
    fail(fmt::format("Failed to restore database: {}: ", os_error_message(err)));
  }
}

// Copies the backup to the private `staged` file and judges that copy, so
// that what goes live is exactly what was judged, whatever writes to the
// backup meanwhile. Returns the copy's kind (Older or Current). Throws
// AppError naming `backup_file`, with the copy removed.
Verdict::Kind stage_backup(const fs::path& backup, const fs::path& staged,
                           std::string_view backup_file) {
  copy_pages(backup, staged, backup_file);
  Verdict verdict{.kind = Verdict::Kind::NotADatabase};
  try {
    verdict = judge_database_file(staged);
  } catch (const db::Error& e) {
    remove_unfinished(staged);
    throw AppError::io(
        fmt::format("Failed to restore database: {}: {}", e.what(), std::string(backup_file)));
  }
  remove_sidecars(staged);
  if (const std::optional<std::string> why = refusal_of(verdict)) {
    remove_unfinished(staged);
    throw AppError::io(*why + std::string(backup_file));
  }
  return verdict.kind;
}

// Runs the migrations on the staged file and leaves it whole in the main
// file, with no journal beside it. Throws AppError naming `backup_file`; the
// staged copy is then removed.
void bring_to_current_schema(const fs::path& staged, std::string_view backup_file) {
  try {
    {
      db::Connection conn = open_write_connection(staged);
      run_migrations(conn);
      conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    remove_sidecars(staged);
  } catch (const std::exception& e) {
    remove_unfinished(staged);
    throw AppError::io(fmt::format("Backup file cannot be brought to the current schema ({}): {}",
                                   e.what(), backup_file));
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

// Names, in the data folder, the unfinished copy a backup is writing, so
// that a start after a kill removes it in whatever folder it lies.
fs::path unfinished_note_path(const fs::path& data_dir) {
  return data_dir / "unfinished-backup.path";
}

// Best effort: a note that cannot be written leaves a copy cut short by a
// kill where it is, as before notes were kept.
void write_unfinished_note(const fs::path& note, const fs::path& unfinished) {
  {
    std::ofstream out(note, std::ios::binary | std::ios::trunc);
    out << unfinished.string();
  }
  flush_to_disk(note);
}

// Writes the database as SQLite sees it (a log's commits included) to a new
// "<stem>.db" (or "<stem>_N.db") in `folder`: into the unfinished name first
// (named in `note` while it is written), flushed, then renamed into place. A
// failure leaves no file of either name and throws AppError::IoError
// `failure` + the cause.
fs::path copy_into_place(db::Connection& conn, const fs::path& folder, const std::string& stem,
                         const fs::path& note, std::string_view failure) {
  // Bound as a parameter, never spliced into the statement.
  const fs::path target = fs::absolute(unique_path(folder, stem));
  const fs::path unfinished = unfinished_path(target);
  const auto fail = [&](const std::string& cause) {
    remove_unfinished(unfinished);
    remove_quietly(note);
    throw AppError::io(std::string(failure) + cause);
  };
  remove_unfinished(unfinished);
  write_unfinished_note(note, unfinished);
  try {
    conn.execute("VACUUM INTO ?1", {unfinished.string()});
  } catch (const db::Error& e) {
    fail(e.what());
  }
  if (const int err = sync_error(unfinished); err != 0) fail(os_error_message(err));
  std::error_code ec;
  fs::rename(unfinished, target, ec);
  if (ec) fail(os_error_message(ec.value()));
  flush_folder(folder);
  remove_quietly(note);
  return target;
}

// The live content as SQLite sees it, a journal's commits included.
fs::path take_safety_copy(db::Connection& live, const fs::path& folder, const std::string& stamp) {
  try {
    live.roll_back_open_transaction();
  } catch (const db::Error& e) {
    throw AppError::io(std::string("Failed to create safety backup: ") + e.what());
  }
  return copy_into_place(live, folder, "zarn_pre_restore_" + stamp, unfinished_note_path(folder),
                         "Failed to create safety backup: ");
}

// A damaged file SQLite cannot read whole: its safety copy is its bytes as
// they are, taken once its connection is closed (its log folded in where
// SQLite could), with a log SQLite could not fold in beside it.
fs::path copy_damaged_file(const fs::path& live, const std::string& stamp) {
  const fs::path folder = live.parent_path();
  const fs::path target = unique_path(folder, "zarn_pre_restore_" + stamp);
  const auto copied = [](const fs::path& from, const fs::path& to) {
    const fs::path unfinished = unfinished_path(to);
    std::error_code ec;
    fs::copy_file(from, unfinished, fs::copy_options::overwrite_existing, ec);
    if (!ec) ec = std::error_code(sync_error(unfinished), std::generic_category());
    if (!ec) fs::rename(unfinished, to, ec);
    if (ec) {
      remove_unfinished(unfinished);
      throw AppError::io("Failed to create safety backup: " + os_error_message(ec.value()));
    }
  };
  const fs::path log = live.string() + "-wal";
  std::error_code ec;
  if (fs::is_regular_file(log, ec) && fs::file_size(log, ec) > 0 && !ec) {
    copied(log, target.string() + "-wal");
  }
  copied(live, target);
  flush_folder(folder);
  return target;
}

fs::path restore_staging_path(const fs::path& live) {
  return live.string() + ".restoring";
}

}  // namespace

void remove_unfinished_copies(const fs::path& live) {
  remove_unfinished(restore_staging_path(live));
  const fs::path note = unfinished_note_path(live.parent_path());
  if (std::ifstream in(note, std::ios::binary); in) {
    std::string named;
    std::getline(in, named, '\0');
    // Only ever a name this program gave an unfinished copy.
    const fs::path unfinished(named);
    if (unfinished.is_absolute() && unfinished.filename().string().starts_with(kUnfinishedPrefix)) {
      remove_unfinished(unfinished);
    }
  }
  remove_quietly(note);
  std::error_code ec;
  for (fs::directory_iterator it(live.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(kUnfinishedPrefix)) remove_quietly(it->path());
  }
}

std::vector<fs::path> newest_copies(const fs::path& data_dir) {
  std::vector<fs::path> out;
  for (const std::string_view prefix : {"zarn_backup_", "zarn_pre_restore_"}) {
    std::optional<std::pair<fs::file_time_type, fs::path>> newest;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!name.starts_with(prefix) || !name.ends_with(".db") || !it->is_regular_file(ec)) continue;
      const fs::file_time_type written = it->last_write_time(ec);
      if (!ec && (!newest || written > newest->first)) newest.emplace(written, it->path());
    }
    if (newest) out.push_back(newest->second);
  }
  return out;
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
                               unfinished_note_path(data_dir), "VACUUM INTO failed: ");
      });
  return "Database backed up to: " + target.string();
}

namespace {

// What a restore checks before it copies: the path names a readable regular
// file other than the live database, that starts as a SQLite file.
void check_backup_path(const fs::path& data_dir, std::string_view backup_file) {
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
  const io::InputFile source =
      input_checked([&] { return io::InputFile::open(backup, io::kMaxDatabaseFileBytes); });
  // Before SQLite reads it: an empty file would read as an empty database.
  if (!has_sqlite_header(source.descriptor())) {
    throw AppError::io("Backup file is not a SQLite database: " + std::string(backup_file));
  }
}

}  // namespace

void check_backup_file(ConnectionManager& mgr, const fs::path& data_dir,
                       std::string_view backup_file) {
  check_backup_path(data_dir, backup_file);
  // The staged copy is the restore's; one of the two at a time.
  const std::lock_guard one_restore(mgr.restore_mutex());
  const fs::path staged = restore_staging_path(database_path(data_dir));
  remove_unfinished(staged);
  stage_backup(fs::path(backup_file), staged, backup_file);
  remove_unfinished(staged);
}

std::string restore_database(ConnectionManager& mgr, const fs::path& data_dir,
                             std::string_view backup_file,
                             std::chrono::system_clock::time_point now) {
  check_backup_path(data_dir, backup_file);
  const fs::path live = database_path(data_dir);
  const fs::path backup(backup_file);

  // One restore at a time; the user database stays in service while the
  // backup is checked and copied.
  const std::lock_guard one_restore(mgr.restore_mutex());
  // The file the start has still to check is replaced: what the restore
  // puts in place is judged here.
  mgr.drop_deferred_check();
  const fs::path staged = restore_staging_path(live);
  remove_unfinished(staged);
  if (stage_backup(backup, staged, backup_file) == Verdict::Kind::Older) {
    bring_to_current_schema(staged, backup_file);
  }

  // From here until it is back in service no step runs on the user database.
  ConnectionManager::Slot& slot = mgr.slot(true);
  const std::lock_guard lock(slot.mutex);
  const std::vector<std::unique_lock<std::mutex>> readers_closed = mgr.close_user_readers();
  std::optional<fs::path> safety;
  // A live file SQLite cannot read whole (known damaged, or found so by the
  // copy) is kept as its bytes, whether or not the start's check has run.
  bool keep_bytes = mgr.write_refusal().has_value() || !slot.conn;
  if (!keep_bytes) {
    try {
      safety = take_safety_copy(*slot.conn, live.parent_path(), backup_stamp(now));
    } catch (const AppError&) {
      keep_bytes = true;
    }
  }

  // Closing the last connection folds a write-ahead log into the file; its
  // journals must not outlive the content they belong to.
  const bool was_open = slot.conn.has_value();
  slot.conn.reset();
  if (keep_bytes && metadata_readable(live)) {
    try {
      safety = copy_damaged_file(live, backup_stamp(now));
    } catch (const AppError&) {
      remove_unfinished(staged);
      if (was_open) slot.conn.emplace(open_user_connection(live));
      throw;
    }
  }
  remove_sidecars(live);
  std::error_code ec;
  fs::rename(staged, live, ec);
  const std::error_code rename_error = ec;
  if (!rename_error) flush_folder(live.parent_path());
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
  // No statement wrote the new file: all of it is new to the page.
  WrittenTables::gather(program_tables());
  // The damaged file, if it was, is gone; the one in place was judged.
  mgr.refuse_writes(std::nullopt);
  mgr.judged_note().judged_sound();
  if (!safety) return "Database restored successfully.";
  return "Database restored successfully. Previous database backed up to: " + safety->string();
}

void register_backup_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(command("backup_database", Kind::Sync, params(opt<Text>("backupPath")),
                    [](Db db, const MaybeText& backup_dir) {
                      return backup_database(db.mgr, db.app.data_dir, backup_dir, db.app.clock());
                    }));
  // A task: the backup is copied and read whole, as a restore would.
  table.add(query("check_backup_file", Kind::Task, params(arg<Text>("backupFilePath")),
                  [](Db db, const std::string& backup_file) {
                    check_backup_file(db.mgr, db.app.data_dir, backup_file);
                  }));
  // A task: reading and copying a large backup must not hold the window.
  table.add(command("restore_database", Kind::Task, params(arg<Text>("backupFilePath")),
                    [](Db db, const std::string& backup_file) {
                      return restore_database(db.mgr, db.app.data_dir, backup_file, db.app.clock());
                    }));
}

}  // namespace zarn::host::commands
