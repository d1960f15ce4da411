#include "zarn/host/db/file_check.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace zarn::host {

std::optional<std::string> damage_of(db::Connection& conn) {
  try {
    std::string verdict = conn.query_row<std::string>(
        "PRAGMA quick_check(1)", {}, [](const db::Row& r) { return r.get_text(0); });
    if (verdict == "ok") return std::nullopt;
    return verdict;
  } catch (const db::Error& e) {
    if (e.code() == SQLITE_CORRUPT) return std::string(e.what());
    throw;
  }
}

std::string damaged_database_notice(const std::filesystem::path& path, std::string_view damage) {
  return fmt::format(
      "The database file {} is damaged ({}). Changes are not saved until it is replaced: restore a "
      "backup in Settings, or one of the safety copies (zarn_pre_restore_...) beside it in {}.",
      path.string(), damage, path.parent_path().string());
}

}  // namespace zarn::host
