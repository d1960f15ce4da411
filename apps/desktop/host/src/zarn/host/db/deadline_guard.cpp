#include "zarn/host/db/deadline_guard.hpp"

#include <sqlite3.h>

namespace zarn::host {

DeadlineGuard::DeadlineGuard(db::Connection& conn, std::chrono::steady_clock::time_point deadline)
    : conn_(conn), deadline_(deadline) {
  // Checked every few thousand steps of SQLite's machine: the clock costs
  // nothing beside the work.
  sqlite3_progress_handler(conn_.handle(), 4096, &DeadlineGuard::check, this);
}

DeadlineGuard::~DeadlineGuard() {
  sqlite3_progress_handler(conn_.handle(), 0, nullptr, nullptr);
}

int DeadlineGuard::check(void* self) {
  return static_cast<DeadlineGuard*>(self)->passed() ? 1 : 0;
}

}  // namespace zarn::host
