#pragma once

namespace zarn::shell {

// The product's name, on the window and on every dialog of its own.
inline constexpr const char* kAppName = "ZARN Terminal";

}  // namespace zarn::shell
