#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/host/db/migrations.hpp"

namespace zarn::host {

// What a database file is to this build, as every road that takes one in
// (restore, start-up, zarn-migrate) sees it.
struct Verdict {
  enum class Kind {
    NotADatabase,  // SQLite reads no database in it
    Damaged,       // its schema or pages do not read, or its rows break what the schema declares
    OutOfTime,     // not judged before its deadline
    Foreign,       // another program's, or a schema other than this build's
    Newer,         // records a migration this build does not know
    Empty,         // no tables: a new database
    Older,         // ours, steps still to run
    Current,       // ours, every step recorded
  };
  Kind kind;
  // Damaged: what was found; Foreign: what is not ours (may be empty);
  // Newer: the first unknown migration.
  std::string detail{};

  bool sound() const { return kind == Kind::Empty || kind == Kind::Older || kind == Kind::Current; }
};

// How long a judge may read a file of `bytes`: a minute, and a second per
// MiB beyond, far above what a sound file of that size takes.
std::chrono::steady_clock::duration judging_time(std::uintmax_t bytes);

// Judges the database on `conn`. Reads the header and sqlite_schema first
// and compares every row with this build's schema at the file's version;
// only a file found ours has anything read through its tables: its record
// of migrations, then every page (SQLite's integrity check, which sees the
// CHECK and NOT NULL constraints and the indexes against their tables), then
// the storage class of every value against its column's declared type. No
// step runs past `deadline`. `conn` must be open for writing (SQLite reads a
// table's CHECK constraints only then) and is not written. Throws db::Error
// for a failure that tells nothing of the file (a lock held, a failing or
// full disk, a file that cannot be opened).
Verdict judge_database(db::Connection& conn, std::chrono::steady_clock::time_point deadline);

// Opens `path` for judging (read-write, never created, query_only on) and
// judges it within judging_time of its size. Throws as judge_database.
Verdict judge_database_file(const std::filesystem::path& path);

// The first half of the judge on `path` (opened as for judging): its header and
// schema alone, so what it says of a file of ours is Older or Current, not
// yet that it is sound. Throws as judge_database.
Verdict judge_schema_of_file(const std::filesystem::path& path);

// A verdict reached while the judge held the file's write lock, and the
// judging connection's data version (PRAGMA data_version) as it judged: a
// later read of a different version on that connection means another
// connection has committed since.
struct HeldVerdict {
  Verdict verdict;
  std::int64_t data_version;
};

// While one lives, the database of `writer` (a connection open for writing)
// is held by its write lock, taken before anything is read, so that no other
// program writes into it; nothing is written through it. Throws db::Error,
// SQLITE_BUSY when another program holds the lock beyond the busy timeout.
class WriteLockHold {
 public:
  explicit WriteLockHold(db::Connection& writer);
  ~WriteLockHold() { let_go(); }
  WriteLockHold(WriteLockHold&& other) noexcept;
  WriteLockHold& operator=(WriteLockHold&&) = delete;
  WriteLockHold(const WriteLockHold&) = delete;
  WriteLockHold& operator=(const WriteLockHold&) = delete;
  void let_go();

 private:
  db::Connection* writer_;
};

// Judges the database of `writer`, held by a WriteLockHold, within
// judging_time of its size. Throws as judge_database.
HeldVerdict judge_held(db::Connection& writer);

// Judges the database on `writer` (open for writing, on a file that exists)
// holding the file's write lock from the judge's first read to its end.
// Throws as WriteLockHold and judge_database.
HeldVerdict judge_holding_lock(db::Connection& writer);

// PRAGMA data_version of `conn`.
std::int64_t data_version(db::Connection& conn);

// What is wrong with the database file at `path`, judged whole on a
// connection of its own (so the program's reads go on meanwhile); nothing
// when it is sound, or when it cannot be read beside the program's own
// connection (one a full disk keeps to itself): no damage is then known.
std::optional<std::string> damage_of_file(const std::filesystem::path& path);

// What the user is told when the user database at `path` is damaged: what
// was found, whether the program could open it at all, and what to do.
std::string damaged_database_notice(const std::filesystem::path& path, std::string_view damage,
                                    bool opened);

// What the user is told when the check of the user database at `path`,
// which the program has open, finds `verdict` (any but Current).
std::string unsound_database_notice(const std::filesystem::path& path, const Verdict& verdict);
// The refusal of every write while the user database is known to be as
// `verdict` (any but Current) says.
std::string write_refusal_of(const Verdict& verdict);

// What the user is told when another program holds the user database's
// write lock so long that the check cannot read it, and the refusal of a
// write meanwhile; the next write tries again.
std::string locked_database_notice(const std::filesystem::path& path);
inline constexpr std::string_view kLockedWritesText =
    "the database file is held by another program, so it could not be checked and no change is "
    "saved; try again once the other program has finished";

// The refusal of every write once another file was renamed over the user
// database while the program had it open.
inline constexpr std::string_view kReplacedWritesText =
    "the database file was replaced by another program while ZARN Terminal had it open, so no "
    "change is saved; start ZARN Terminal again to check the file now in its place";

// The refusal of every write while the user database is known damaged.
inline constexpr std::string_view kDamagedWritesText =
    "the database file is damaged, so no change is saved; restore a backup first";

// What a file not judged before its deadline is said to be.
inline constexpr std::string_view kNotJudgedInTimeText = "it was not judged in time";

}  // namespace zarn::host
