#include "zarn/host/db/file_check.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/deadline_guard.hpp"

namespace zarn::host {

namespace {

using Clock = std::chrono::steady_clock;

// The storage classes a column of the declared type `type` may hold, by the
// affinity SQLite gives it; nothing for a column that holds any.
std::optional<std::string_view> allowed_classes(std::string type) {
  std::ranges::transform(type, type.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto has = [&](std::string_view part) { return type.find(part) != std::string::npos; };
  if (has("INT") || has("REAL") || has("FLOA") || has("DOUB")) {
    return "'integer', 'real', 'null'";
  }
  if (has("CHAR") || has("CLOB") || has("TEXT")) return "'text', 'null'";
  if (has("BLOB") || type.empty()) return std::nullopt;
  // Numeric affinity (dates, timestamps) keeps a text that reads as no number.
  return "'integer', 'real', 'text', 'null'";
}

// `text` between `quote`s, each quote in it doubled: a name or a literal of SQL.
std::string sql_quoted(std::string_view text, char quote) {
  std::string out(1, quote);
  for (const char c : text) out.append(c == quote ? 2 : 1, c);
  return out + quote;
}

std::string quoted_name(std::string_view name) {
  return sql_quoted(name, '"');
}

// The first value, in any table, of a storage class its column's type never
// holds (a text where a column keeps numbers, a blob where it keeps text):
// the program's strict reads would fail on its row. Run only on a file whose
// schema is this build's, so every name read here is one of ours.
std::optional<std::string> misplaced_value(db::Connection& conn) {
  const std::vector<std::string> tables = conn.query_all<std::string>(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
      "ORDER BY name",
      {}, [](const db::Row& r) { return r.get_text(0); });
  for (const std::string& table : tables) {
    std::vector<std::string> cases;
    std::vector<std::string> wrong;
    conn.for_each_row(
        "SELECT name, type FROM pragma_table_info(?1)", {table}, [&](const db::Row& r) {
          const std::string column = r.get_text(0);
          const std::optional<std::string_view> allowed = allowed_classes(r.get_text(1));
          if (!allowed) return;
          const std::string test =
              fmt::format("typeof({}) NOT IN ({})", quoted_name(column), *allowed);
          cases.push_back(fmt::format("WHEN {} THEN {} || ' ' || typeof({})", test,
                                      sql_quoted(column, '\''), quoted_name(column)));
          wrong.push_back(test);
        });
    if (wrong.empty()) continue;
    std::string sql = "SELECT CASE";
    for (const std::string& c : cases) sql += " " + c;
    sql += fmt::format(" END FROM {} WHERE ", quoted_name(table));
    for (std::size_t i = 0; i < wrong.size(); ++i) sql += (i == 0 ? "" : " OR ") + wrong[i];
    sql += " LIMIT 1";
    db::Statement stmt = conn.prepare(sql);
    if (!stmt.step()) continue;
    const std::string found = stmt.row().get_text(0);
    const std::size_t space = found.rfind(' ');
    return fmt::format(
        "the column \"{}\" of the table \"{}\" holds a {} value, which its type "
        "never holds",
        found.substr(0, space), table, found.substr(space + 1));
  }
  return std::nullopt;
}

// Every page as SQLite's integrity check reads it: the b-trees, the indexes
// against their tables, NOT NULL and (on a connection open for writing) the
// CHECK constraints.
std::optional<std::string> integrity_damage(db::Connection& conn) {
  const std::string verdict = conn.query_row<std::string>(
      "PRAGMA integrity_check(1)", {}, [](const db::Row& r) { return r.get_text(0); });
  if (verdict == "ok") return std::nullopt;
  // The name of the one database checked says nothing to the user.
  constexpr std::string_view kDatabaseLine = "*** in database main ***\n";
  return verdict.starts_with(kDatabaseLine) ? verdict.substr(kDatabaseLine.size()) : verdict;
}

Verdict verdict_of(const SchemaState& state) {
  switch (state.kind) {
    case SchemaState::Kind::Empty:
      return {.kind = Verdict::Kind::Empty};
    case SchemaState::Kind::Foreign:
      return {.kind = Verdict::Kind::Foreign, .detail = state.reason};
    case SchemaState::Kind::Newer:
      return {.kind = Verdict::Kind::Newer, .detail = state.unknown};
    case SchemaState::Kind::Older:
      return {.kind = Verdict::Kind::Older};
    case SchemaState::Kind::Current:
      break;
  }
  return {.kind = Verdict::Kind::Current};
}

// A failure of the moment (a lock held, no memory, a disk that fails or is
// full, a file that cannot be opened), not of what the file holds.
bool tells_nothing_of_the_file(const db::Error& e) {
  switch (e.code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}

Verdict failed_read(const db::Error& e) {
  if (e.code() == SQLITE_NOTADB) return {.kind = Verdict::Kind::NotADatabase};
  return {.kind = Verdict::Kind::Damaged, .detail = e.what()};
}

// The header and the schema alone: a file that is no database is told at
// once, by its first page.
Verdict schema_verdict(db::Connection& conn) {
  conn.query_row<std::int64_t>("SELECT count(*) FROM sqlite_schema", {},
                               [](const db::Row& r) { return r.get_i64(0); });
  return verdict_of(read_schema_state(conn));
}

// Read-write, so that SQLite reads the CHECK constraints, and query_only, so
// that nothing is written; the file must exist.
db::Connection open_for_judging(const std::filesystem::path& path) {
  db::Connection conn = open_existing_connection(path);
  conn.execute_batch("PRAGMA query_only = ON;");
  return conn;
}

Verdict judged(db::Connection& conn) {
  Verdict verdict = schema_verdict(conn);
  switch (verdict.kind) {
    case Verdict::Kind::NotADatabase:
    case Verdict::Kind::Damaged:
    case Verdict::Kind::OutOfTime:
    case Verdict::Kind::Foreign:
    case Verdict::Kind::Newer:
    case Verdict::Kind::Empty:
      return verdict;
    case Verdict::Kind::Older:
    case Verdict::Kind::Current:
      break;
  }
  std::optional<std::string> damage = integrity_damage(conn);
  if (!damage) damage = misplaced_value(conn);
  if (damage) return {.kind = Verdict::Kind::Damaged, .detail = std::move(*damage)};
  return verdict;
}

}  // namespace

std::chrono::steady_clock::duration judging_time(std::uintmax_t bytes) {
  return std::chrono::minutes(1) + std::chrono::seconds(bytes >> 20);
}

Verdict judge_database(db::Connection& conn, Clock::time_point deadline) {
  const DeadlineGuard guard(conn, deadline);
  try {
    return judged(conn);
  } catch (const db::Error& e) {
    if (e.code() == SQLITE_INTERRUPT) return {.kind = Verdict::Kind::OutOfTime};
    if (tells_nothing_of_the_file(e)) throw;
    return failed_read(e);
  }
}

Verdict judge_schema_of_file(const std::filesystem::path& path) {
  try {
    db::Connection conn = open_for_judging(path);
    const DeadlineGuard guard(conn, Clock::now() + judging_time(0));
    return schema_verdict(conn);
  } catch (const db::Error& e) {
    if (e.code() == SQLITE_INTERRUPT) return {.kind = Verdict::Kind::OutOfTime};
    if (tells_nothing_of_the_file(e)) throw;
    return failed_read(e);
  }
}

Verdict judge_database_file(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  const Clock::time_point deadline = Clock::now() + judging_time(ec ? 0 : bytes);
  try {
    db::Connection conn = open_for_judging(path);
    return judge_database(conn, deadline);
  } catch (const db::Error& e) {
    if (tells_nothing_of_the_file(e)) throw;
    return failed_read(e);
  }
}

std::optional<std::string> damage_of_file(const std::filesystem::path& path) {
  try {
    const Verdict verdict = judge_database_file(path);
    switch (verdict.kind) {
      case Verdict::Kind::Damaged:
        return verdict.detail;
      case Verdict::Kind::NotADatabase:
        return "file is not a database";
      case Verdict::Kind::OutOfTime:
        return std::string(kNotJudgedInTimeText);
      case Verdict::Kind::Foreign:
      case Verdict::Kind::Newer:
      case Verdict::Kind::Empty:
      case Verdict::Kind::Older:
      case Verdict::Kind::Current:
        // No damage: what the schema alone says, a road judged before it
        // asks for damage.
        break;
    }
    return std::nullopt;
  } catch (const db::Error&) {
    return std::nullopt;
  }
}

namespace {

// The notice of a user database the program cannot take as it is: `what`
// follows the file's name.
std::string notice_of(const std::filesystem::path& path, std::string_view what, bool opened) {
  return fmt::format(
      "The database file {} {}. {}: restore a backup in Settings, or one of the "
      "safety copies (zarn_pre_restore_...) beside it in {}.",
      path.string(), what,
      opened ? "Changes are not saved until it is replaced"
             : "It cannot be opened, so your portfolio is not shown until it is replaced",
      path.parent_path().string());
}

std::string damage_phrase(std::string_view damage) {
  // A check that ran out of time found nothing: it says so, not that the file is damaged.
  if (damage == kNotJudgedInTimeText) {
    return "could not be checked in time, so it is not known to be sound";
  }
  return fmt::format("is damaged ({})", damage);
}

}  // namespace

WriteLockHold::WriteLockHold(db::Connection& writer) : writer_(&writer) {
  writer.execute_batch("BEGIN IMMEDIATE");
  try {
    writer.execute_batch("PRAGMA query_only = ON");
  } catch (...) {
    let_go();
    throw;
  }
}

WriteLockHold::WriteLockHold(WriteLockHold&& other) noexcept
    : writer_(std::exchange(other.writer_, nullptr)) {}

void WriteLockHold::let_go() {
  if (writer_ == nullptr) return;
  db::Connection& writer = *std::exchange(writer_, nullptr);
  try {
    writer.execute_batch("PRAGMA query_only = OFF");
    if (sqlite3_get_autocommit(writer.handle()) == 0) writer.execute_batch("ROLLBACK");
  } catch (const db::Error&) {
    // Ended by SQLite already (an interrupt may roll a transaction back).
  }
}

HeldVerdict judge_held(db::Connection& writer) {
  std::error_code ec;
  const std::uintmax_t bytes =
      std::filesystem::file_size(sqlite3_db_filename(writer.handle(), "main"), ec);
  const Clock::time_point deadline = Clock::now() + judging_time(ec ? 0 : bytes);
  const std::int64_t version = data_version(writer);
  return {judge_database(writer, deadline), version};
}

HeldVerdict judge_holding_lock(db::Connection& writer) {
  const WriteLockHold hold(writer);
  return judge_held(writer);
}

std::int64_t data_version(db::Connection& conn) {
  return conn.query_row<std::int64_t>("PRAGMA data_version", {},
                                      [](const db::Row& r) { return r.get_i64(0); });
}

std::string damaged_database_notice(const std::filesystem::path& path, std::string_view damage,
                                    bool opened) {
  return notice_of(path, damage_phrase(damage), opened);
}

std::string unsound_database_notice(const std::filesystem::path& path, const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::NotADatabase:
      return notice_of(path, damage_phrase("file is not a database"), true);
    case Verdict::Kind::Damaged:
      return notice_of(path, damage_phrase(verdict.detail), true);
    case Verdict::Kind::OutOfTime:
      return notice_of(path, damage_phrase(kNotJudgedInTimeText), true);
    case Verdict::Kind::Foreign:
      return notice_of(
          path,
          verdict.detail.empty()
              ? std::string("is no longer a ZARN Terminal database")
              : fmt::format("is no longer a ZARN Terminal database ({})", verdict.detail),
          true);
    case Verdict::Kind::Newer:
      return notice_of(path,
                       fmt::format("was changed by a newer version of ZARN Terminal (it records "
                                   "the migration \"{}\", unknown to this version)",
                                   verdict.detail),
                       true);
    case Verdict::Kind::Empty:
    case Verdict::Kind::Older:
    case Verdict::Kind::Current:
      break;
  }
  return notice_of(
      path, "was changed by another program and no longer holds this version's portfolio", true);
}

std::string write_refusal_of(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::NotADatabase:
    case Verdict::Kind::Damaged:
      return std::string(kDamagedWritesText);
    case Verdict::Kind::OutOfTime:
      return "the database file could not be checked in time, so no change is saved; restore a "
             "backup first";
    case Verdict::Kind::Foreign:
      return foreign_database_text(verdict.detail);
    case Verdict::Kind::Newer:
      return newer_database_text(verdict.detail);
    case Verdict::Kind::Empty:
    case Verdict::Kind::Older:
    case Verdict::Kind::Current:
      break;
  }
  return "the database file was changed by another program and no longer holds this version's "
         "portfolio, so no change is saved; restore a backup first";
}

std::string locked_database_notice(const std::filesystem::path& path) {
  return fmt::format(
      "The database file {} is held by another program, so it could not be checked. Changes are "
      "not saved until it can be: close the other program, and the next change checks it again.",
      path.string());
}

}  // namespace zarn::host
