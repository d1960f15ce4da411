#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "zarn/core/sqlite/error.hpp"

namespace zarn {

// The system's text for an errno value as the platform's error display
// gives it: "No such file or directory (os error 2)".
std::string os_error_message(int err);

// The one error of the core library; what() is the display text.
class CoreError : public std::runtime_error {
 public:
  enum class Kind { Database, Io, Csv, MissingCsvFiles };

  static CoreError database(const db::Error& e) {
    return CoreError(Kind::Database, std::string("database error: ") + e.what(), e.what());
  }
  static CoreError database(std::string_view message) {
    return CoreError(Kind::Database, "database error: " + std::string(message),
                     std::string(message));
  }
  static CoreError io(std::string_view message) {
    return CoreError(Kind::Io, "i/o error: " + std::string(message), std::string(message));
  }
  static CoreError io_os(int err) { return io(os_error_message(err)); }
  static CoreError csv(std::string_view message) {
    return CoreError(Kind::Csv, "csv parse error: " + std::string(message), std::string(message));
  }
  static CoreError missing_csv_files() {
    return CoreError(Kind::MissingCsvFiles, "no csv files found in directory", "");
  }
  // Files were given, and none of them gave a row: `message` says why.
  static CoreError nothing_read(std::string_view message) {
    return CoreError(Kind::MissingCsvFiles, std::string(message), "");
  }

  Kind kind() const { return kind_; }
  // The wrapped error's own text (empty for MissingCsvFiles).
  const std::string& cause() const { return cause_; }

 private:
  CoreError(Kind kind, std::string display, std::string cause)
      : std::runtime_error(std::move(display)), kind_(kind), cause_(std::move(cause)) {}
  Kind kind_;
  std::string cause_;
};

// Runs `work`, turning a db::Error into CoreError::Database.
template <typename F>
auto translate_db_errors(F&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const db::Error& e) {
    throw CoreError::database(e);
  }
}

}  // namespace zarn
