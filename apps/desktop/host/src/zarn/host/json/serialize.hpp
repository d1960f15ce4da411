#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zarn::host::json {

// The JSON text of a tree the window shell built (a dialog's answer). Bytes
// that are not UTF-8 become U+FFFD rather than failing the answer.
inline std::string text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zarn::host::json
