#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zarn::host::json {

using Json = nlohmann::ordered_json;

// The JSON text of an answer. Bytes that are not UTF-8 (a path of the
// machine's, a damaged text) become U+FFFD rather than failing the answer.
inline std::string text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A non-finite double is written as null.
inline Json number(double v) {
  return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// Absent values (and non-finite doubles) are written as null.
inline Json opt(const std::optional<double>& v) {
  return v ? number(*v) : Json(nullptr);
}
inline Json opt(const std::optional<std::int64_t>& v) {
  return v ? Json(*v) : Json(nullptr);
}
inline Json opt(const std::optional<std::int32_t>& v) {
  return v ? Json(*v) : Json(nullptr);
}
inline Json opt(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// A list of records, each written by `to_json`, in the list's order.
template <typename T, typename F>
Json array(const std::vector<T>& items, F&& to_json) {
  Json out = Json::array();
  for (const T& item : items) out.push_back(to_json(item));
  return out;
}

inline Json strings(const std::vector<std::string>& items) {
  Json out = Json::array();
  for (const std::string& s : items) out.push_back(s);
  return out;
}

}  // namespace zarn::host::json
