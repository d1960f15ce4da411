#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::host {

// Absent when the key was never written or cannot be read as text.
std::optional<std::string> get_app_state(db::Connection& conn, std::string_view key);
void set_app_state(db::Connection& conn, std::string_view key, std::string_view value);
void set_app_state_bool(db::Connection& conn, std::string_view key, bool value);

}  // namespace zarn::host
