/*
 * Gives the commands one exception type that pairs a Kind with ready display text. The constructor
 * is private, so new errors come from the static factories, which pick the Kind; core, app_dir, io
 * and database also put a prefix before the text they wrap.
 */
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "zarn/core/error.hpp"
#include "zarn/core/sqlite/error.hpp"

namespace zarn::host {

// The error of every command; what() is the display text the front-end sees.
class AppError : public std::runtime_error {
 public:
  enum class Kind { Core, AppDir, IoError, Database, Message, DemoReadOnly };

  static AppError core(const CoreError& e) {
    return AppError(Kind::Core, std::string("core error: ") + e.what());
  }
  static AppError app_dir(std::string_view text) {
    return AppError(Kind::AppDir, "path error: " + std::string(text));
  }
  static AppError io(std::string_view text) {
    return AppError(Kind::IoError, "io error: " + std::string(text));
  }
  static AppError database(const db::Error& e) {
    AppError error(Kind::Database, std::string("database error: ") + e.what());
    // SQLite keeps the primary result code in the low byte, with extended detail above it. The
    // mask drops that detail: 778, a failed write, becomes 10, which is not SQLITE_FULL.
    error.disk_full_ = (e.code() & 0xff) == SQLITE_FULL;
    return error;
  }
  static AppError message(std::string_view text) {
    return AppError(Kind::Message, std::string(text));
  }
  static AppError demo_read_only() {
    return AppError(Kind::DemoReadOnly, "demo portfolio is read-only");
  }

  Kind kind() const { return kind_; }
  // A database write the disk had no room for.
  bool disk_full() const { return disk_full_; }

 private:
  AppError(Kind kind, std::string display) : std::runtime_error(std::move(display)), kind_(kind) {}
  Kind kind_;
  bool disk_full_ = false;
};

}  // namespace zarn::host
