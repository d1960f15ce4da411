#include "zarn/host/db/connection_manager.hpp"

#include <sqlite3.h>

#include <system_error>

#include "zarn/host/db/file_check.hpp"

namespace zarn::host {

namespace {

// Another process (zarn-migrate, a second window) may hold the file briefly.
constexpr int kBusyTimeoutMs = 5000;

thread_local bool query_only_steps = false;
thread_local WrittenTables* written_tables = nullptr;
thread_local std::optional<std::size_t> read_lane;

// A database in write-ahead form is read through its index file (-shm),
// which a full disk cannot grow. SQLite keeps that index in the
// connection's memory instead when the connection holds the file to itself
// from its first read on, which the data folder's lock already ensures
// against other programs.
bool index_file_cannot_grow(db::Connection& conn) {
  try {
    conn.query_row<std::int64_t>("SELECT count(*) FROM sqlite_schema", {},
                                 [](const db::Row& r) { return r.get_i64(0); });
    return false;
  } catch (const db::Error& e) {
    // Any other failure is left to the step that meets it.
    const int code = e.extended_code();
    return code == SQLITE_IOERR_SHMOPEN || code == SQLITE_IOERR_SHMSIZE ||
           code == SQLITE_IOERR_SHMMAP;
  }
}

db::Connection open_connection(const std::filesystem::path& path, bool index_in_memory,
                               int create = SQLITE_OPEN_CREATE) {
  db::Connection conn = db::Connection::open(
      path.string(), SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  conn.set_busy_timeout(kBusyTimeoutMs);
  if (index_in_memory) conn.execute_batch("PRAGMA locking_mode = EXCLUSIVE;");
  conn.execute_batch("PRAGMA foreign_keys = ON;");
  return conn;
}

// A read connection of the user database, or nothing where the file cannot
// be read beside its writer: only a log lets a reader and the writer go on
// at once, and a writer that holds the file alone answers busy at once.
std::optional<db::Connection> open_user_reader(const std::filesystem::path& path) {
  try {
    db::Connection conn =
        db::Connection::open(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    const std::string mode = conn.query_row<std::string>(
        "PRAGMA journal_mode", {}, [](const db::Row& r) { return r.get_text(0); });
    if (mode != "wal") return std::nullopt;
    conn.set_busy_timeout(kBusyTimeoutMs);
    conn.execute_batch("PRAGMA foreign_keys = ON;");
    return conn;
  } catch (const db::Error&) {
    return std::nullopt;
  }
}

}  // namespace

ReadLane::ReadLane(std::size_t lane) : outer_(read_lane) {
  read_lane = lane;
}

ReadLane::~ReadLane() {
  read_lane = outer_;
}

std::optional<std::size_t> ReadLane::current() {
  return read_lane;
}

QueryOnlySteps::QueryOnlySteps() : outer_(query_only_steps) {
  query_only_steps = true;
}

QueryOnlySteps::~QueryOnlySteps() {
  query_only_steps = outer_;
}

bool QueryOnlySteps::active() {
  return query_only_steps;
}

WrittenTables::WrittenTables() : outer_(written_tables) {
  written_tables = this;
}

WrittenTables::~WrittenTables() {
  written_tables = outer_;
}

void WrittenTables::gather(db::Connection& conn) {
  std::set<std::string> written = conn.table_writes().take();
  if (written_tables != nullptr) written_tables->tables_.merge(written);
}

void WrittenTables::gather(const std::set<std::string>& tables) {
  if (written_tables != nullptr) written_tables->tables_.insert(tables.begin(), tables.end());
}

namespace detail {

QueryOnlyStep::QueryOnlyStep(ConnectionManager::Slot& slot) : slot_(slot) {
  if (!QueryOnlySteps::active() || sqlite3_db_readonly(slot.conn->handle(), "main") != 0) return;
  slot.conn->execute_batch("PRAGMA query_only = ON;");
  on_ = true;
}

QueryOnlyStep::~QueryOnlyStep() {
  if (!on_) return;
  try {
    slot_.conn->execute_batch("PRAGMA query_only = OFF;");
  } catch (const db::Error&) {
    // Left query-only, the connection would refuse every later write.
    slot_.broken = true;
  }
}

}  // namespace detail

std::chrono::steady_clock::duration reading_time(std::uintmax_t bytes) {
  return std::chrono::seconds(10) + std::chrono::seconds(bytes >> 22);
}

db::Connection open_write_connection(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw CoreError::io_os(ec.value());
  }
  return translate_db_errors([&] {
    db::Connection conn = open_connection(path, false);
    if (!index_file_cannot_grow(conn)) return conn;
    return open_connection(path, true);
  });
}

db::Connection open_user_connection(const std::filesystem::path& path) {
  db::Connection conn = open_write_connection(path);
  put_in_working_form(conn);
  return conn;
}

void put_in_working_form(db::Connection& conn) {
  // A commit appends to the log without waiting for the disk: a power cut can
  // lose the last commits but never leaves the file inconsistent.
  translate_db_errors([&] {
    try {
      conn.execute_batch("PRAGMA journal_mode = WAL;");
    } catch (const db::Error& e) {
      // A full disk, or another program reading the file, keeps it in the
      // form it has until a later start.
      if (e.code() != SQLITE_FULL && e.code() != SQLITE_BUSY) throw;
    }
    conn.execute_batch("PRAGMA synchronous = NORMAL;");
  });
}

db::Connection open_existing_connection(const std::filesystem::path& path) {
  db::Connection conn = open_connection(path, false, 0);
  if (!index_file_cannot_grow(conn)) return conn;
  return open_connection(path, true, 0);
}

db::Connection open_user_read_only(const std::filesystem::path& path) {
  return translate_db_errors([&] {
    db::Connection conn =
        db::Connection::open(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    conn.set_busy_timeout(kBusyTimeoutMs);
    conn.execute_batch("PRAGMA foreign_keys = ON;");
    return conn;
  });
}

db::Connection open_demo_connection(const std::filesystem::path& path) {
  try {
    db::Connection conn =
        db::Connection::open(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    conn.set_busy_timeout(kBusyTimeoutMs);
    conn.execute_batch("PRAGMA query_only = ON;");
    conn.execute_batch("PRAGMA foreign_keys = ON;");
    return conn;
  } catch (const db::Error& e) {
    throw AppError::database(e);
  }
}

ConnectionManager::ConnectionManager(const std::filesystem::path& demo_path,
                                     const std::filesystem::path& user_path,
                                     std::optional<DataFolderLock> folder_lock, UserOpen user_open)
    : folder_lock_(std::move(folder_lock)),
      demo_path_(demo_path),
      user_path_(user_path),
      judged_note_(user_path) {
  demo_.conn.emplace(open_demo_connection(demo_path));
  try {
    if (user_open == UserOpen::Working) {
      user_.conn.emplace(open_user_connection(user_path));
      writer_version_ = translate_db_errors([&] { return data_version(*user_.conn); });
    }
    if (user_open == UserOpen::ReadOnly) user_.conn.emplace(open_user_read_only(user_path));
    // The file the connection opened (the path named it a moment before).
    if (user_open != UserOpen::Closed) user_file_ = OpenedFile::open(user_path);
  } catch (const CoreError& e) {
    demo_.conn.reset();
    throw AppError::core(e);
  }
}

ConnectionManager::~ConnectionManager() {
  {
    const std::lock_guard lock(user_.mutex);
    if (user_.conn && writer_version_ && changed_by_others(*user_.conn)) judged_note_.unknown();
  }
  for (Slot& reader : user_readers_) reader.conn.reset();
  for (Slot& reader : demo_readers_) reader.conn.reset();
  user_.conn.reset();
  demo_.conn.reset();
  if (user_file_) judged_note_.write(*user_file_);
}

bool ConnectionManager::changed_by_others(db::Connection& writer) {
  if (!user_file_ || !user_file_->still_at(user_path_)) return true;
  try {
    return data_version(writer) != writer_version_;
  } catch (const db::Error&) {
    return true;
  }
}

std::optional<std::string> ConnectionManager::put_to_work(db::Connection writer,
                                                          std::int64_t judged_version) {
  const std::lock_guard lock(user_.mutex);
  {
    // Reads beside the writer become possible in the working form.
    const auto readers = close_user_readers();
    user_.conn.reset();
    user_.conn.emplace(std::move(writer));
    user_.broken = false;
    writer_version_ = judged_version;
    translate_db_errors([&] { put_in_working_form(*user_.conn); });
  }
  return judge_again_if_changed(*user_.conn);
}

void ConnectionManager::track_new_file(std::int64_t judged_version) {
  // The descriptor of the file still in place stays open: closing it would
  // drop the locks the connection on it holds.
  if (!user_file_ || !user_file_->still_at(user_path_)) user_file_ = OpenedFile::open(user_path_);
  writer_version_ = judged_version;
}

std::optional<std::string> ConnectionManager::judge_again_if_changed(db::Connection& conn) {
  if (!writer_version_ || !changed_by_others(conn)) return std::nullopt;
  std::string refusal;
  if (!user_file_ || !user_file_->still_at(user_path_)) {
    refusal = std::string(kReplacedWritesText);
  } else {
    try {
      const HeldVerdict held = judge_holding_lock(conn);
      if (held.verdict.kind == Verdict::Kind::Current) {
        writer_version_ = held.data_version;
        // Changed again after the judge let go: judged again before the next write.
        if (data_version(conn) != held.data_version) return judge_again_if_changed(conn);
        return std::nullopt;
      }
      refusal = write_refusal_of(held.verdict);
    } catch (const db::Error& e) {
      // A failure of the moment: not judged, so not written; the next write tries again.
      if (e.code() == SQLITE_BUSY) return std::string(kLockedWritesText);
      return AppError::database(e).what();
    }
  }
  writer_version_.reset();
  judged_note_.unknown();
  refuse_writes(refusal);
  return refusal;
}

void ConnectionManager::defer_check(std::function<std::optional<std::string>()> check) {
  const std::lock_guard lock(check_mutex_);
  deferred_check_ = std::move(check);
  check_pending_ = deferred_check_ != nullptr;
}

std::optional<std::string> ConnectionManager::run_deferred_check() {
  const std::lock_guard lock(check_mutex_);
  if (deferred_check_) {
    // Taken out first: the check's own writes come back here and pass.
    const std::function<std::optional<std::string>()> check = std::move(deferred_check_);
    deferred_check_ = nullptr;
    try {
      check_found_ = check();
    } catch (...) {
      check_pending_ = deferred_check_ != nullptr;
      throw;
    }
    // A check may have itself run again later (a file it could not read yet).
    check_pending_ = deferred_check_ != nullptr;
  }
  return check_found_;
}

void ConnectionManager::drop_deferred_check() {
  const std::lock_guard lock(check_mutex_);
  deferred_check_ = nullptr;
  check_pending_ = false;
  check_found_.reset();
}

bool ConnectionManager::open_reader(bool user, Slot& reader) {
  if (reader.conn || reader.broken) return !reader.broken;
  if (!user) {
    // The demo file is only ever read: its readers share it in any form.
    try {
      reader.conn.emplace(open_demo_connection(demo_path_));
    } catch (const AppError&) {
      reader.broken = true;
    }
    return !reader.broken;
  }
  std::optional<db::Connection> conn = open_user_reader(user_path_);
  if (!conn) {
    reader.broken = true;
    return false;
  }
  reader.conn.emplace(std::move(*conn));
  return true;
}

std::vector<std::unique_lock<std::mutex>> ConnectionManager::close_user_readers() {
  std::vector<std::unique_lock<std::mutex>> held;
  for (Slot& reader : user_readers_) {
    held.emplace_back(reader.mutex);
    reader.conn.reset();
    reader.broken = false;
  }
  return held;
}

void ConnectionManager::refuse_writes(std::optional<std::string> why) {
  const std::lock_guard lock(refusal_mutex_);
  write_refusal_ = std::move(why);
}

std::optional<std::string> ConnectionManager::write_refusal() const {
  const std::lock_guard lock(refusal_mutex_);
  return write_refusal_;
}

}  // namespace zarn::host
