#include "zarn/core/sqlite/connection.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace zarn::db {

void throw_last_error(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xff;
  // SQLite's "database or disk is full" leaves the user to guess which, and
  // whether anything was kept.
  throw Error(code == SQLITE_FULL ? std::string(kDiskFullText) : std::string(sqlite3_errmsg(db)),
              code, sqlite3_extended_errcode(db));
}

void Connection::Closer::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

namespace {

// SQLite counts every allocation it makes under a lock of its own unless told
// not to before it starts; nothing here reads the counts. Told once, before
// the first connection: later (once SQLite has started) it is refused, and
// harmlessly so.
void configure_sqlite_once() {
  [[maybe_unused]] static const int refused_or_done = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace

Connection Connection::open(std::string_view path, int flags) {
  configure_sqlite_once();
  const std::string p(path);
  if (p.find('\0') != std::string::npos) {
    throw Error(fmt::format("path contains a NUL character: {}", p), SQLITE_MISUSE, SQLITE_MISUSE);
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(p.c_str(), &raw, flags, nullptr);
  Connection conn(raw);
  if (rc != SQLITE_OK) {
    const std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    const int ext = raw ? sqlite3_extended_errcode(raw) : rc;
    throw Error(fmt::format("{}: {}", msg, p), rc & 0xff, ext);
  }
  sqlite3_extended_result_codes(raw, 1);
  conn.writes_->watch(raw);
  // A view, trigger or default in a file from elsewhere must not reach the
  // functions that act beyond the statement (SQLite trusts them by default).
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return conn;
}

void Connection::execute_batch(std::string_view sql) {
  // Walk the text statement by statement so the first failure stops the batch.
  const char* cursor = sql.data();
  const char* end = sql.data() + sql.size();
  TableWrites::Tables written;
  const TableWrites::AtHand at_hand(*writes_, written);
  while (cursor < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), cursor, static_cast<int>(end - cursor), &raw, &tail) !=
        SQLITE_OK) {
      throw_last_error(db_.get());
    }
    cursor = tail;
    if (raw == nullptr) continue;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    sqlite3_finalize(raw);
    writes_->add(written);
    if (rc != SQLITE_DONE) throw_last_error(db_.get());
  }
}

CachedStatement Connection::prepare_cached(std::string_view sql) {
  if (auto idle = cache_.take(sql)) {
    return CachedStatement(cache_, std::move(idle->sql), std::move(idle->stmt));
  }
  return CachedStatement(cache_, std::string(sql), prepare(sql));
}

int Connection::execute(std::string_view sql, std::initializer_list<Value> params) {
  CachedStatement stmt = prepare_cached(sql);
  stmt->bind(params);
  while (stmt->step()) {
  }
  return sqlite3_changes(db_.get());
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(db_.get());
}

bool Connection::in_transaction() const {
  return sqlite3_get_autocommit(db_.get()) == 0;
}

void Connection::set_busy_timeout(int milliseconds) {
  sqlite3_busy_timeout(db_.get(), milliseconds);
}

void Connection::roll_back_open_transaction() {
  if (in_transaction()) execute_batch("ROLLBACK");
}

Transaction::Transaction(Connection& conn) : conn_(conn) {
  conn_.execute_batch("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    conn_.roll_back_open_transaction();
  } catch (const Error&) {
    // Nothing more can be done while unwinding; a connection left in a
    // transaction is retired by the connection manager.
  }
}

void Transaction::commit() {
  conn_.execute_batch("COMMIT");
  done_ = true;
}

Savepoint::Savepoint(Connection& conn, std::string_view name) : conn_(conn), name_(name) {
  if (!conn_.in_transaction()) outer_.emplace(conn_);
  conn_.execute_batch(fmt::format("SAVEPOINT {}", name_));
}

Savepoint::~Savepoint() {
  // The outer transaction, when this savepoint opened one, rolls back all.
  if (done_ || outer_) return;
  try {
    conn_.execute_batch(fmt::format("ROLLBACK TO {0}; RELEASE {0}", name_));
  } catch (const Error&) {
    // Nothing more can be done while unwinding; the outer transaction, if
    // any, is rolled back by the connection manager.
  }
}

void Savepoint::commit() {
  conn_.execute_batch(fmt::format("RELEASE {}", name_));
  if (outer_) outer_->commit();
  done_ = true;
}

}  // namespace zarn::db
