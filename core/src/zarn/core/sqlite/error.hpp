#pragma once

#include <stdexcept>
#include <string>

namespace zarn::db {

// A failure reported by SQLite (or by our strict row reads): what() is the
// library's own message, the codes are kept for callers that branch on them.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int code = 1, int extended_code = 1)
      : std::runtime_error(message), code_(code), extended_code_(extended_code) {}

  int code() const { return code_; }
  int extended_code() const { return extended_code_; }

 private:
  int code_;
  int extended_code_;
};

}  // namespace zarn::db
