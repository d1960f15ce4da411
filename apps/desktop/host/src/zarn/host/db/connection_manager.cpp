#include "zarn/host/db/connection_manager.hpp"

#include <sqlite3.h>

#include <system_error>

namespace zarn::host {

namespace {

// Another process (zarn-migrate, a second window) may hold the file briefly.
constexpr int kBusyTimeoutMs = 5000;

thread_local bool query_only_steps = false;

}  // namespace

QueryOnlySteps::QueryOnlySteps() : outer_(query_only_steps) {
  query_only_steps = true;
}

QueryOnlySteps::~QueryOnlySteps() {
  query_only_steps = outer_;
}

bool QueryOnlySteps::active() {
  return query_only_steps;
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

db::Connection open_write_connection(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw CoreError::io_os(ec.value());
  }
  return translate_db_errors([&] {
    db::Connection conn =
        db::Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
    conn.set_busy_timeout(kBusyTimeoutMs);
    conn.execute_batch("PRAGMA foreign_keys = ON;");
    return conn;
  });
}

db::Connection open_user_connection(const std::filesystem::path& path) {
  db::Connection conn = open_write_connection(path);
  // A commit appends to the log without waiting for the disk: a power cut can
  // lose the last commits but never leaves the file inconsistent.
  translate_db_errors(
      [&] { conn.execute_batch("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"); });
  return conn;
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
                                     std::optional<DataFolderLock> folder_lock)
    : folder_lock_(std::move(folder_lock)) {
  demo_.conn.emplace(open_demo_connection(demo_path));
  try {
    user_.conn.emplace(open_user_connection(user_path));
  } catch (const CoreError& e) {
    demo_.conn.reset();
    throw AppError::core(e);
  }
}

}  // namespace zarn::host
