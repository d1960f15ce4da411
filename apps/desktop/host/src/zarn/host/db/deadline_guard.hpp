#pragma once

#include <chrono>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::host {

// Stops every statement of `conn` once `deadline` has passed (SQLite then
// fails it with SQLITE_INTERRUPT), for as long as it lives.
class DeadlineGuard {
 public:
  DeadlineGuard(db::Connection& conn, std::chrono::steady_clock::time_point deadline);
  ~DeadlineGuard();
  DeadlineGuard(const DeadlineGuard&) = delete;
  DeadlineGuard& operator=(const DeadlineGuard&) = delete;

  bool passed() const { return std::chrono::steady_clock::now() > deadline_; }

 private:
  static int check(void* self);
  db::Connection& conn_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace zarn::host
