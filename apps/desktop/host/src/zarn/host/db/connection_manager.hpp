#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zarn/core/error.hpp"
#include "zarn/core/sqlite/connection.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/data_folder_lock.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/db/deadline_guard.hpp"
#include "zarn/host/db/judged_note.hpp"
#include "zarn/host/db/opened_file.hpp"

namespace zarn::host {

// Read-write, created if missing, parent folders created; foreign keys on.
// A database in write-ahead form whose index file cannot grow (a full disk)
// is held by the connection alone, its index in memory. Throws CoreError (Io
// for the folder, Database for the open or the pragma).
db::Connection open_write_connection(const std::filesystem::path& path);
// The user database: a write connection in write-ahead-log mode (on a full
// disk, in the form the file has) with
// synchronous=NORMAL. Throws as open_write_connection.
db::Connection open_user_connection(const std::filesystem::path& path);
// Puts a write connection of the user database in that working form; no
// other connection to the file may be open. Throws CoreError::Database.
void put_in_working_form(db::Connection& conn);
// As open_write_connection on a file that exists, never creating it;
// throws SQLite's own db::Error.
db::Connection open_existing_connection(const std::filesystem::path& path);
// The user database read-only, in the form it has. Throws CoreError::Database.
db::Connection open_user_read_only(const std::filesystem::path& path);
// Read-only and query-only, foreign keys on. Throws AppError::Database.
db::Connection open_demo_connection(const std::filesystem::path& path);

// How the user database is opened: in its working form, read-only in the
// form it has (nothing written into it) until the start's check has passed,
// or not at all (a file that cannot be read, until a restore replaces it).
enum class UserOpen { Working, ReadOnly, Closed };

// How many reads of one database run side by side, each on a read
// connection of its own beside the connection that writes.
inline constexpr std::size_t kReadLanes = 4;

// One connection per database that writes, each behind its own mutex, and
// beside it the read connections of the reads that run side by side (see
// ReadLane), opened on first use. A step holds the lock for exactly one call
// of the work and never across a network request. The program's manager
// keeps its data folder's lock for as long as it lives.
class ConnectionManager {
 public:
  ConnectionManager(const std::filesystem::path& demo_path, const std::filesystem::path& user_path,
                    std::optional<DataFolderLock> folder_lock = std::nullopt,
                    UserOpen user_open = UserOpen::Working);
  // Closes every connection, then writes the judged note if it still holds.
  ~ConnectionManager();
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  struct Slot {
    std::mutex mutex;
    std::optional<db::Connection> conn;
    bool broken = false;
  };

  Slot& slot(bool user) { return user ? user_ : demo_; }
  Slot& reader(bool user, std::size_t lane) {
    return (user ? user_readers_ : demo_readers_).at(lane);
  }
  // With the reader's lock held: opens its connection if it has none. False
  // where the database cannot be read beside its writer (not in write-ahead
  // form, or held by the writer alone): its reads then take the writer's.
  bool open_reader(bool user, Slot& reader);
  // Closes the user database's read connections and keeps every read step
  // off them while the locks live: a restore replaces the file under them.
  std::vector<std::unique_lock<std::mutex>> close_user_readers();
  // Set while the user database is known damaged: each write on it is then
  // refused with this text. A restore sets it back to nothing.
  void refuse_writes(std::optional<std::string> why);
  std::optional<std::string> write_refusal() const;
  // Held by a restore from its first look at the backup to its end: two
  // would share the staged copy.
  std::mutex& restore_mutex() { return restore_; }

  // The start's check of a user database not judged before: `check` runs
  // once, on the first write or the first ask, whichever comes first, and
  // returns what the user must be told. A restore drops it.
  void defer_check(std::function<std::optional<std::string>()> check);
  // Runs the check if it is still to run (others asking meanwhile wait for
  // it; the check's own writes pass) and returns what it found.
  std::optional<std::string> run_deferred_check();
  // No check is to run (waiting for one that runs) and nothing found stands.
  void drop_deferred_check();
  // Whether the start's check is still to run or running.
  bool check_pending() const { return check_pending_.load(); }

  // Puts `writer`, on which the user database was judged sound at
  // `judged_version` (HeldVerdict), in the user slot in its working form in
  // place of the read-only connection, then judges the file again if another
  // program wrote into it meanwhile (see judge_again_if_changed). Returns the
  // refusal of writes, if any. Throws CoreError when the form cannot be set.
  std::optional<std::string> put_to_work(db::Connection writer, std::int64_t judged_version);
  // With the user slot's lock held, after a restore put a new file in place
  // and the writer on it, whose data version was `judged_version` while the
  // file was held as judged: from then on that file is the one the program
  // has open (judge_again_if_changed then tells any change since).
  void track_new_file(std::int64_t judged_version);
  // With the user slot's lock held, before a write on the user database's
  // writer `conn`: when another program has changed the file since the
  // program's own last commit (the connection's data version moved), it is
  // judged again; when another file was renamed over it, or the file is not
  // sound any more, every write is refused from then on, with the text
  // returned.
  std::optional<std::string> judge_again_if_changed(db::Connection& conn);
  // Whether the user database's file is known sound when the program closes it.
  JudgedNote& judged_note() { return judged_note_; }

 private:
  // With the user slot's lock held: whether another connection committed
  // into the user database, or another file took its path, since the
  // program's own last commit.
  bool changed_by_others(db::Connection& writer);

  std::optional<DataFolderLock> folder_lock_;
  const std::filesystem::path demo_path_;
  const std::filesystem::path user_path_;
  // Written once the user connections below have closed.
  JudgedNote judged_note_;
  // The user database the program has open; closed after its connections.
  std::optional<OpenedFile> user_file_;
  // The writer's data version after the program's own last commit, while
  // the user database is in its working form (under the user slot's lock).
  std::optional<std::int64_t> writer_version_;
  std::atomic<bool> check_pending_ = false;
  std::recursive_mutex check_mutex_;
  std::function<std::optional<std::string>()> deferred_check_;
  std::optional<std::string> check_found_;
  std::mutex restore_;
  mutable std::mutex refusal_mutex_;
  std::optional<std::string> write_refusal_;
  Slot demo_;
  Slot user_;
  std::array<Slot, kReadLanes> demo_readers_;
  std::array<Slot, kReadLanes> user_readers_;
};

// While one lives, the read steps its thread runs go to the read connection
// of `lane` rather than the writer's: the executor runs each read command
// that runs beside others under one.
class ReadLane {
 public:
  explicit ReadLane(std::size_t lane);
  ~ReadLane();
  ReadLane(const ReadLane&) = delete;
  ReadLane& operator=(const ReadLane&) = delete;
  static std::optional<std::size_t> current();

 private:
  std::optional<std::size_t> outer_;
};

// While one lives, the steps its thread runs have the connection's
// query_only on: a command declared to only read runs under one.
class QueryOnlySteps {
 public:
  QueryOnlySteps();
  ~QueryOnlySteps();
  QueryOnlySteps(const QueryOnlySteps&) = delete;
  QueryOnlySteps& operator=(const QueryOnlySteps&) = delete;
  static bool active();

 private:
  bool outer_;
};

// While one lives, it gathers the tables of the database that the steps its
// thread runs write, as their statements ran: what a call changed, for the
// page to ask again. A call that changes a database other than through its
// steps' statements (a restore puts another file in place) gathers what it
// changed itself, or the page keeps answers of the file before.
class WrittenTables {
 public:
  WrittenTables();
  ~WrittenTables();
  WrittenTables(const WrittenTables&) = delete;
  WrittenTables& operator=(const WrittenTables&) = delete;

  // Adds what `conn`'s statements wrote since last asked to the one living
  // on this thread, if any.
  static void gather(db::Connection& conn);
  // Adds `tables`, which no statement was seen to write.
  static void gather(const std::set<std::string>& tables);
  const std::set<std::string>& tables() const { return tables_; }

 private:
  WrittenTables* outer_;
  std::set<std::string> tables_;
};

namespace detail {

// Gathers what the step's statements wrote, and only that.
class GatheredStep {
 public:
  explicit GatheredStep(db::Connection& conn) : conn_(conn) { conn_.table_writes().take(); }
  ~GatheredStep() { WrittenTables::gather(conn_); }
  GatheredStep(const GatheredStep&) = delete;
  GatheredStep& operator=(const GatheredStep&) = delete;

 private:
  db::Connection& conn_;
};

// query_only on for one step of a writable connection while QueryOnlySteps
// is active, and off again after it; the demo's connection keeps it always.
class QueryOnlyStep {
 public:
  explicit QueryOnlyStep(ConnectionManager::Slot& slot);
  ~QueryOnlyStep();
  QueryOnlyStep(const QueryOnlyStep&) = delete;
  QueryOnlyStep& operator=(const QueryOnlyStep&) = delete;

 private:
  ConnectionManager::Slot& slot_;
  bool on_ = false;
};

// Runs one step on a slot whose lock the caller holds: a transaction the
// work left open is rolled back, a CoreError becomes AppError::Core and a
// db::Error AppError::Database.
template <typename F>
auto run_locked(ConnectionManager::Slot& slot, F&& work)
    -> std::invoke_result_t<F, db::Connection&> {
  if (slot.broken || !slot.conn) {
    throw AppError::message("database connection is unusable after an earlier failure");
  }
  db::Connection& conn = *slot.conn;
  const GatheredStep gathered(conn);
  const auto roll_back_open_transaction = [&] {
    try {
      conn.roll_back_open_transaction();
    } catch (const db::Error&) {
      slot.broken = true;
    }
  };
  try {
    const QueryOnlyStep query_only(slot);
    if constexpr (std::is_void_v<std::invoke_result_t<F, db::Connection&>>) {
      work(conn);
      roll_back_open_transaction();
    } else {
      auto result = work(conn);
      roll_back_open_transaction();
      return result;
    }
  } catch (const CoreError& e) {
    roll_back_open_transaction();
    throw AppError::core(e);
  } catch (const db::Error& e) {
    roll_back_open_transaction();
    throw AppError::database(e);
  } catch (...) {
    roll_back_open_transaction();
    throw;
  }
}

template <typename F>
auto run_step(ConnectionManager::Slot& slot, F&& work) {
  const std::lock_guard lock(slot.mutex);
  return run_locked(slot, std::forward<F>(work));
}

// A read step on the read connection of `lane`, or on the writer's where
// the database cannot be read beside it.
template <typename F>
auto run_read_step(ConnectionManager& mgr, bool user, std::size_t lane, F&& work) {
  ConnectionManager::Slot& reader = mgr.reader(user, lane);
  std::unique_lock lock(reader.mutex);
  if (mgr.open_reader(user, reader)) return run_locked(reader, std::forward<F>(work));
  lock.unlock();
  return run_step(mgr.slot(user), std::forward<F>(work));
}

}  // namespace detail

// How long one read of a database file of `bytes` may take: ten seconds,
// and a second per 4 MiB beyond, far above what any read of a sound file
// takes, so that no file holds a read lane for ever.
std::chrono::steady_clock::duration reading_time(std::uintmax_t bytes);
// The refusal of a read stopped at its deadline.
inline constexpr std::string_view kReadTooLongText =
    "reading the database took far longer than it ever should, so it was stopped; if this "
    "repeats, restore a backup in Settings";

namespace detail {

// The read step `work` on `conn`, stopped at its deadline.
template <typename F>
auto read_in_time(db::Connection& conn, F&& work) {
  std::error_code ec;
  const std::uintmax_t bytes =
      std::filesystem::file_size(sqlite3_db_filename(conn.handle(), "main"), ec);
  const DeadlineGuard deadline(conn,
                               std::chrono::steady_clock::now() + reading_time(ec ? 0 : bytes));
  try {
    return work(conn);
  } catch (...) {
    if (deadline.passed()) throw AppError::message(kReadTooLongText);
    throw;
  }
}

}  // namespace detail

// Whether a step may write; a write on the demo database is refused.
enum class Access { Read, Write };

// The one way a command body reaches a database: the one `source` selects
// (absent means the user's). A write on the demo database is refused before
// any lock is taken.
template <typename F>
auto with_connection(ConnectionManager& mgr, std::optional<DataSource> source, Access access,
                     F&& work) {
  const bool user = use_user_db(source);
  if (access == Access::Write && !user) throw AppError::demo_read_only();
  if (access == Access::Write && user) {
    mgr.run_deferred_check();
    if (std::optional<std::string> why = mgr.write_refusal()) throw AppError::message(*why);
    return detail::run_step(mgr.slot(true), [&](db::Connection& conn) {
      if (std::optional<std::string> why = mgr.judge_again_if_changed(conn)) {
        throw AppError::message(*why);
      }
      return work(conn);
    });
  }
  const auto in_time = [&](db::Connection& conn) { return detail::read_in_time(conn, work); };
  if (access == Access::Write) return detail::run_step(mgr.slot(user), std::forward<F>(work));
  if (const std::optional<std::size_t> lane = ReadLane::current()) {
    return detail::run_read_step(mgr, user, *lane, in_time);
  }
  return detail::run_step(mgr.slot(user), in_time);
}

}  // namespace zarn::host
