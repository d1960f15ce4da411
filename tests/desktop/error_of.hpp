#pragma once

#include <exception>
#include <string>

namespace zarn::testing {

// The message of the exception `work` throws, or "" when it returns.
template <typename F>
std::string error_of(F&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace zarn::testing
