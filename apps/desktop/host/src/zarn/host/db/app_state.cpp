/*
 * Keeps text values by key in the app_state table, on a connection the caller passes in.
 */
#include "zarn/host/db/app_state.hpp"

#include "zarn/host/app_error.hpp"

namespace zarn::host {

std::optional<std::string> get_app_state(db::Connection& conn, std::string_view key) {
  // Declared outside both try blocks so a failed prepare, such as a missing table, throws, while a
  // failed bind, step or read returns nullopt.
  std::optional<db::Statement> stmt;
  try {
    stmt.emplace(conn.prepare("SELECT value FROM app_state WHERE key = ?1"));
  } catch (const db::Error& e) {
    throw AppError::database(e);
  }
  try {
    stmt->bind({key});
    if (!stmt->step()) return std::nullopt;
    return stmt->row().get_text(0);
  } catch (const db::Error&) {
    // An unreadable value counts as never set.
    return std::nullopt;
  }
}

void set_app_state(db::Connection& conn, std::string_view key, std::string_view value) {
  try {
    // datetime('now') is in UTC, not local time.
    conn.execute(
        "INSERT OR REPLACE INTO app_state (key, value, updated_at) VALUES (?1, ?2, "
        "datetime('now'))",
        {key, value});
  } catch (const db::Error& e) {
    throw AppError::database(e);
  }
}

void set_app_state_bool(db::Connection& conn, std::string_view key, bool value) {
  // False is written as "0", so it stays distinct from a key never set.
  set_app_state(conn, key, value ? "1" : "0");
}

}  // namespace zarn::host
