/*
 * Joins the generic category's message for an errno value with its number.
 */
#include "zarn/core/error.hpp"

#include <fmt/format.h>

#include <system_error>

namespace zarn {

std::string os_error_message(int err) {
  return fmt::format("{} (os error {})", std::generic_category().message(err), err);
}

}  // namespace zarn
