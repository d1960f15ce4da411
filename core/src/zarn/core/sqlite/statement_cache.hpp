#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarn/core/sqlite/statement.hpp"

namespace zarn::db {

// Statements of one connection kept prepared for the next use of the same
// text, so a command that runs again does not parse and plan again.
class StatementCache {
 public:
  struct Entry {
    std::string sql;
    Statement stmt;
  };

  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}

  // The idle statement prepared from `sql`, taken out, or nothing.
  std::optional<Entry> take(std::string_view sql);
  // Resets `stmt` (no row, no bindings, no lock held) and keeps it for the
  // next take of `sql`; the least recently used goes when the cache is full.
  void give_back(std::string sql, Statement stmt);

 private:
  std::vector<Entry> idle_;  // the most recently used last
  std::size_t capacity_;
};

// A statement lent by the cache for one use: it goes back, reset, when the
// lease ends.
class CachedStatement {
 public:
  CachedStatement(StatementCache& cache, std::string sql, Statement stmt)
      : cache_(cache), sql_(std::move(sql)), stmt_(std::move(stmt)) {}
  ~CachedStatement() { cache_.give_back(std::move(sql_), std::move(*stmt_)); }
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;

  Statement& operator*() { return *stmt_; }
  Statement* operator->() { return &*stmt_; }

 private:
  StatementCache& cache_;
  std::string sql_;
  std::optional<Statement> stmt_;
};

}  // namespace zarn::db
