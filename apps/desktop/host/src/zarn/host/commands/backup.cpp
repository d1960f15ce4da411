#include "zarn/host/commands/backup.hpp"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <functional>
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

// What a backup is read for: a restore, or only a check of what a restore
// would find; each says so in its failures.
struct Road {
  std::string_view failed;    // the start of a failure's text
  std::string_view not_done;  // what was not done to a backup that changed
};
constexpr Road kRestoreRoad{"Failed to restore database: ", "restored"};
constexpr Road kCheckRoad{"Failed to check backup file: ", "checked"};

// Where a restore or a check keeps what it reads: a folder of its own in
// the data folder, made afresh and open to this user alone, removed with
// what it holds. Its copy of the backup and the staged file are named in no
// place another program would look for them.
constexpr std::string_view kPrivatePrefix = ".restoring-";

class PrivateFolder {
 public:
  PrivateFolder(const fs::path& data_dir, const Road& road) {
    std::string pattern = (data_dir / (std::string(kPrivatePrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw AppError::io(std::string(road.failed) + os_error_message(errno));
    }
    path_ = pattern;
  }
  ~PrivateFolder() { remove(); }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  fs::path copy() const { return path_ / "backup.db"; }
  fs::path staged() const { return path_ / "portfolio.db.restoring"; }
  void remove() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    path_.clear();
  }

 private:
  fs::path path_;
};

// Whether the file open at `fd` is still as `before` found it.
bool unchanged_since(int fd, const struct stat& before) {
  struct stat now{};
  return ::fstat(fd, &now) == 0 && now.st_size == before.st_size &&
         now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
         now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

// Copies the bytes of the file open at `from` into the new file `to`: the
// system's error number, else 0.
int copy_bytes(int from, const fs::path& to) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return errno;
  std::array<char, 1 << 16> buffer{};
  int err = 0;
  for (off_t offset = 0; err == 0;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) err = errno;
      break;
    }
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) err = errno;
      done += w < 0 ? 0 : w;
    }
    offset += n;
  }
  if (::close(out) != 0 && err == 0) err = errno;
  return err;
}

// Copies the backup open as `source` (and the write-ahead log beside it, if
// any) into the private folder as it is found, so that a backup on a medium
// that cannot be written is read all the same and the user's folder is left
// as it was. Throws AppError naming `backup_file` when the backup cannot be
// read or changes while it is copied.
void copy_backup(const io::InputFile& source, const fs::path& backup, const PrivateFolder& folder,
                 std::string_view backup_file, const Road& road) {
  const auto copied = [&](int fd, const fs::path& to) {
    struct stat before{};
    if (::fstat(fd, &before) != 0) return errno;
    if (const int err = copy_bytes(fd, to); err != 0) return err;
    if (!unchanged_since(fd, before)) {
      throw AppError::io(fmt::format(
          "Backup file changed while it was being read, so it was not {}; try again once "
          "nothing writes to it: {}",
          road.not_done, backup_file));
    }
    return 0;
  };
  int err = copied(source.descriptor(), folder.copy());
  const fs::path log = backup.string() + "-wal";
  if (err == 0 && metadata_readable(log)) {
    const io::InputFile wal =
        input_checked([&] { return io::InputFile::open(log, io::kMaxDatabaseFileBytes); });
    err = copied(wal.descriptor(), folder.copy().string() + "-wal");
  }
  if (err != 0) {
    throw AppError::io(
        fmt::format("Backup file cannot be read ({}): {}", os_error_message(err), backup_file));
  }
}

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

// Copies what the private copy of the backup holds, page by page as SQLite
// reads it (its log included), into a new database at the staged name, in
// rollback form: while the judge holds it, no other program can then commit
// into it. Throws AppError naming `backup_file`.
void copy_pages(const PrivateFolder& folder, std::string_view backup_file, const Road& road) {
  const auto fail = [&](const std::string& why) {
    throw AppError::io(why + std::string(backup_file));
  };
  try {
    db::Connection reader =
        db::Connection::open(folder.copy().string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    db::Connection target = db::Connection::open(
        folder.staged().string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    const std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> copy(
        sqlite3_backup_init(target.handle(), "main", reader.handle(), "main"),
        sqlite3_backup_finish);
    if (!copy) db::throw_last_error(target.handle());
    const int rc = sqlite3_backup_step(copy.get(), -1);
    if (rc == SQLITE_NOTADB) fail("Backup file is not a SQLite database: ");
    if (rc != SQLITE_DONE) fail(fmt::format("{}{}: ", road.failed, sqlite3_errstr(rc)));
  } catch (const db::Error& e) {
    if (e.code() == SQLITE_NOTADB) fail("Backup file is not a SQLite database: ");
    fail(fmt::format("{}{}: ", road.failed, e.what()));
  }
  try {
    // The pages keep the backup's form; the staged file takes the one form
    // in which a reader's lock keeps every writer out.
    db::Connection target = open_existing_connection(folder.staged());
    target.execute_batch("PRAGMA journal_mode = DELETE");
  } catch (const db::Error& e) {
    fail(fmt::format("{}{}: ", road.failed, e.what()));
  }
}

// Runs the migrations on the staged file. Throws AppError naming `backup_file`.
void bring_to_current_schema(const fs::path& staged, std::string_view backup_file) {
  try {
    db::Connection conn = open_write_connection(staged);
    run_migrations(conn);
  } catch (const std::exception& e) {
    throw AppError::io(fmt::format("Backup file cannot be brought to the current schema ({}): {}",
                                   e.what(), backup_file));
  }
}

// Judges the staged file on `judge`, holding it from the judge's first read
// on; an older one is brought to the current schema and judged again. Returns
// the hold on the file as judged, so that what goes live is what was judged.
// Throws AppError naming `backup_file`.
WriteLockHold judge_staged(db::Connection& judge, const fs::path& staged,
                           std::string_view backup_file, const Road& road) {
  for (bool migrated = false;; migrated = true) {
    try {
      WriteLockHold hold(judge);
      const Verdict verdict = judge_held(judge).verdict;
      if (const std::optional<std::string> why = refusal_of(verdict)) {
        throw AppError::io(*why + std::string(backup_file));
      }
      if (verdict.kind == Verdict::Kind::Current) return hold;
      if (migrated) {
        throw AppError::io(
            fmt::format("Backup file cannot be brought to the current schema: {}", backup_file));
      }
    } catch (const db::Error& e) {
      throw AppError::io(fmt::format("{}{}: {}", road.failed, e.what(), backup_file));
    }
    bring_to_current_schema(staged, backup_file);
  }
}

// The backup copied into `folder`, staged and judged: the judge's
// connection, whose hold on the staged file is returned beside it.
struct StagedBackup {
  std::unique_ptr<db::Connection> judge;
  WriteLockHold hold;
};

StagedBackup stage_backup(const io::InputFile& source, std::string_view backup_file,
                          const PrivateFolder& folder, const Road& road) {
  copy_backup(source, fs::path(backup_file), folder, backup_file, road);
  copy_pages(folder, backup_file, road);
  auto judge = std::make_unique<db::Connection>([&] {
    try {
      return open_existing_connection(folder.staged());
    } catch (const db::Error& e) {
      throw AppError::io(fmt::format("{}{}: {}", road.failed, e.what(), backup_file));
    }
  }());
  WriteLockHold hold = judge_staged(*judge, folder.staged(), backup_file, road);
  return {std::move(judge), std::move(hold)};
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
  // A name of its own: never offered as a safety copy to restore.
  const fs::path target = unique_path(folder, "zarn_damaged_" + stamp);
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

}  // namespace

void remove_unfinished_copies(const fs::path& live) {
  // Where earlier versions staged a restore.
  remove_unfinished(live.string() + ".restoring");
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
    const std::string name = it->path().filename().string();
    if (name.starts_with(kUnfinishedPrefix)) remove_quietly(it->path());
    if (name.starts_with(kPrivatePrefix)) {
      std::error_code removed;
      fs::remove_all(it->path(), removed);
    }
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
// file other than the live database, that starts as a SQLite file. Returns
// it open.
io::InputFile check_backup_path(const fs::path& data_dir, std::string_view backup_file) {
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
  // Before SQLite reads it: an empty file would read as an empty database.
  if (!has_sqlite_header(source.descriptor())) {
    throw AppError::io("Backup file is not a SQLite database: " + std::string(backup_file));
  }
  return source;
}

}  // namespace

void check_backup_file(ConnectionManager& mgr, const fs::path& data_dir,
                       std::string_view backup_file) {
  const io::InputFile source = check_backup_path(data_dir, backup_file);
  // One of the two at a time: each reads the backup whole.
  const std::lock_guard one_restore(mgr.restore_mutex());
  const PrivateFolder folder(data_dir, kCheckRoad);
  stage_backup(source, backup_file, folder, kCheckRoad);
}

std::string restore_database(ConnectionManager& mgr, const fs::path& data_dir,
                             std::string_view backup_file,
                             std::chrono::system_clock::time_point now) {
  const io::InputFile source = check_backup_path(data_dir, backup_file);
  const fs::path live = database_path(data_dir);

  // One restore at a time; the user database stays in service while the
  // backup is checked and copied.
  const std::lock_guard one_restore(mgr.restore_mutex());
  // The file the start has still to check is replaced: what the restore
  // puts in place is judged here.
  mgr.drop_deferred_check();
  PrivateFolder folder(data_dir, kRestoreRoad);
  StagedBackup staged = stage_backup(source, backup_file, folder, kRestoreRoad);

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

  // Whatever happens, the user connection goes back on the file in place,
  // which from then on is the one the program has open.
  const auto back_in_service = [&](const std::function<void()>& before_work) {
    try {
      db::Connection writer = open_write_connection(live);
      const std::int64_t version = data_version(writer);
      before_work();
      put_in_working_form(writer);
      slot.conn.emplace(std::move(writer));
      slot.broken = false;
      mgr.track_new_file(version);
    } catch (const CoreError& e) {
      throw AppError::io(std::string("Failed to restore database: ") + e.what());
    } catch (const db::Error& e) {
      throw AppError::io(std::string("Failed to restore database: ") + e.what());
    }
  };

  // Closing the last connection folds a write-ahead log into the file; its
  // journals must not outlive the content they belong to.
  const bool was_open = slot.conn.has_value();
  slot.conn.reset();
  std::optional<fs::path> kept_damaged;
  if (keep_bytes && metadata_readable(live)) {
    try {
      kept_damaged = copy_damaged_file(live, backup_stamp(now));
    } catch (const AppError&) {
      if (was_open) back_in_service([] {});
      throw;
    }
  }
  remove_sidecars(live);
  std::error_code rename_error;
  fs::rename(folder.staged(), live, rename_error);
  if (!rename_error) flush_folder(live.parent_path());
  // Nothing else of the folder goes live: a writer still waiting on the
  // staged copy finds no room for its journal.
  folder.remove();
  // The writer takes the file while the judge still holds it as judged; any
  // commit of another program after that moves the writer's data version,
  // and the file is judged again before the next write.
  back_in_service([&] {
    staged.hold.let_go();
    staged.judge.reset();
  });
  if (rename_error) {
    throw AppError::io("Failed to restore database: " + os_error_message(rename_error.value()));
  }
  // No statement wrote the new file: all of it is new to the page.
  WrittenTables::gather(program_tables());
  // The damaged file, if it was, is gone; the one in place was judged.
  mgr.refuse_writes(std::nullopt);
  mgr.judged_note().judged_sound();
  if (const std::optional<std::string> why = mgr.judge_again_if_changed(*slot.conn)) {
    throw AppError::io("Failed to restore database: " + *why);
  }
  if (kept_damaged) {
    return "Database restored successfully. The damaged database was kept as: " +
           kept_damaged->string();
  }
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
