#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/sqlite/error.hpp"
#include "zarn/core/sqlite/statement.hpp"
#include "zarn/core/sqlite/statement_cache.hpp"
#include "zarn/core/sqlite/table_writes.hpp"

struct sqlite3;

namespace zarn::db {

// Owns one SQLite handle. Foreign keys are switched on by the openers of the
// host; extension loading stays off and the schema is never trusted
// (trusted_schema=OFF). The queries below keep their statements
// prepared for the next run of the same text. What its statements write is
// noted in table_writes().
class Connection {
 public:
  // Opens with SQLite flags (SQLITE_OPEN_*). Failure: db::Error whose text is
  // SQLite's message followed by ": " and the path.
  static Connection open(std::string_view path, int flags);

  sqlite3* handle() const { return db_.get(); }

  // Runs one or more statements separated by semicolons.
  void execute_batch(std::string_view sql);
  // Runs one statement to completion; returns the number of changed rows.
  int execute(std::string_view sql, std::initializer_list<Value> params = {});
  Statement prepare(std::string_view sql) { return Statement(db_.get(), sql, *writes_); }
  // The statement kept for `sql`, or a new one; it is kept again, reset,
  // when the lease ends.
  CachedStatement prepare_cached(std::string_view sql);

  // Exactly the first row mapped by `map`; no row: "Query returned no rows".
  template <typename T>
  T query_row(std::string_view sql, std::initializer_list<Value> params,
              const std::function<T(const Row&)>& map) {
    CachedStatement stmt = prepare_cached(sql);
    stmt->bind(params);
    if (!stmt->step()) throw Error("Query returned no rows", 1, 1);
    return map(stmt->row());
  }

  // The first row mapped by `map`, or nothing when there is no row.
  template <typename T>
  std::optional<T> query_optional(std::string_view sql, std::initializer_list<Value> params,
                                  const std::function<T(const Row&)>& map) {
    CachedStatement stmt = prepare_cached(sql);
    stmt->bind(params);
    if (!stmt->step()) return std::nullopt;
    return map(stmt->row());
  }

  // Calls `on_row` with every row, in the order SQLite returns them; the
  // row's texts are valid only during the call.
  template <typename F>
  void for_each_row(std::string_view sql, std::initializer_list<Value> params, F&& on_row) {
    CachedStatement stmt = prepare_cached(sql);
    stmt->bind(params);
    while (stmt->step()) on_row(stmt->row());
  }

  // Every row mapped by `map`, in the order SQLite returns them.
  template <typename T>
  std::vector<T> query_all(std::string_view sql, std::initializer_list<Value> params,
                           const std::function<T(const Row&)>& map) {
    std::vector<T> out;
    for_each_row(sql, params, [&](const Row& row) { out.push_back(map(row)); });
    return out;
  }

  std::int64_t last_insert_rowid() const;
  bool in_transaction() const;
  // Rolls back whatever transaction is open; nothing when none is.
  void roll_back_open_transaction();
  void set_busy_timeout(int milliseconds);
  // The tables of the database its statements wrote.
  TableWrites& table_writes() { return *writes_; }

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  // Plenty for the statements one screen of the program runs.
  static constexpr std::size_t kCachedStatements = 64;

  explicit Connection(sqlite3* db)
      : writes_(std::make_unique<TableWrites>()), db_(db), cache_(kCachedStatements) {}
  // Before the handle, whose authorizer points at it until it closes; in a
  // place of its own, as the connection moves.
  std::unique_ptr<TableWrites> writes_;
  std::unique_ptr<sqlite3, Closer> db_;
  // Declared after the handle, so its statements are finalised before the
  // handle closes (a close with statements left open would be deferred).
  StatementCache cache_;
};

// A write transaction: begun IMMEDIATE, so it takes the write lock at once
// and waits for it under the busy timeout (a deferred one that reads first
// fails at its first write while another connection writes). Committed by
// commit(), rolled back when left any other way.
class Transaction {
 public:
  explicit Transaction(Connection& conn);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

// Savepoint released on commit(), rolled back when left without commit().
// Outside any transaction it opens a write Transaction of its own.
class Savepoint {
 public:
  Savepoint(Connection& conn, std::string_view name);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void commit();

 private:
  Connection& conn_;
  std::string name_;
  std::optional<Transaction> outer_;
  bool done_ = false;
};

// What a write refused by a full disk says.
inline constexpr std::string_view kDiskFullText =
    "the disk is full, so nothing was saved; free some space and try again";

[[noreturn]] void throw_last_error(sqlite3* db);

}  // namespace zarn::db
