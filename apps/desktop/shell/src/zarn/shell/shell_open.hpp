#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::shell {

// Opens a web, mail or phone address with the system's default handler,
// started directly (no shell). Returns the reason when it is refused or fails.
std::optional<std::string> open_with_default_handler(std::string_view target);

}  // namespace zarn::shell
