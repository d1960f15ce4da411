/*
 * Captures the SQL that SQLite runs in this process and plays it back on separate connections. An
 * auto extension puts a trace callback on each new connection, and the callback appends to one
 * global list while a StatementRecording is open. The list taken from it goes to replay, which
 * gets its connections from ReferenceDatabases. List and flag are shared under one mutex, so a
 * second recording opened meanwhile would clear the first one's list.
 */
#include "statement_recorder.hpp"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace zarn::bench {

namespace {

std::mutex recording_mutex;
bool recording = false;
std::vector<RecordedStatement> recorded;

int on_statement(unsigned /*event*/, void* /*context*/, void* p, void* x) {
  auto* stmt = static_cast<sqlite3_stmt*>(p);
  // Statements of triggers arrive as "-- " comments; their work is part of
  // the statement that fired them.
  if (static_cast<const char*>(x)[0] == '-' && static_cast<const char*>(x)[1] == '-') return 0;
  const std::lock_guard lock(recording_mutex);
  if (!recording) return 0;
  char* sql = sqlite3_expanded_sql(stmt);
  const char* file = sqlite3_db_filename(sqlite3_db_handle(stmt), "main");
  recorded.push_back({file != nullptr ? file : "", sql != nullptr ? sql : ""});
  sqlite3_free(sql);
  return 0;
}

int install_on(sqlite3* db, const char** /*error*/, const void* /*api*/) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, on_statement, nullptr);
  return SQLITE_OK;
}

}  // namespace

void install_statement_recorder() {
  // Auto extensions hold for the whole process, so connections that ReferenceDatabases opens later
  // are traced too, and a replay during an open recording adds to its list.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(install_on));
}

StatementRecording::StatementRecording() {
  const std::lock_guard lock(recording_mutex);
  recorded.clear();
  recording = true;
}

StatementRecording::~StatementRecording() {
  const std::lock_guard lock(recording_mutex);
  recording = false;
}

std::vector<RecordedStatement> StatementRecording::take() {
  const std::lock_guard lock(recording_mutex);
  // Recording stays on, so a second take returns only what ran since the first.
  return std::exchange(recorded, {});
}

sqlite3* ReferenceDatabases::get(const std::string& file) {
  auto& slot = open_[file];
  if (!slot) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the check, since SQLite usually hands back a handle even when the open fails,
    // and that handle still has to be closed.
    slot.reset(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file);
  }
  return slot.get();
}

void replay(const std::vector<RecordedStatement>& statements, ReferenceDatabases& databases) {
  for (const RecordedStatement& s : statements) {
    sqlite3* db = databases.get(s.file);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, s.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + s.sql);
    }
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        // Anything but text, NULL and blobs included, is read as a double.
        if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
          sqlite3_column_text(stmt, c);
        } else {
          sqlite3_column_double(stmt, c);
        }
      }
    }
    sqlite3_finalize(stmt);
  }
}

}  // namespace zarn::bench
