/*
 * Turns C++ values into the four kinds a parameter is bound as: null, 64-bit integer, double or
 * text. Text stays a view, so its source must live until the bind.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zarn::db {

// A value bound to a statement parameter. Text is copied by SQLite.
using Null = std::monostate;
using Value = std::variant<Null, std::int64_t, double, std::string_view>;

inline Value to_value(std::nullptr_t) {
  return Null{};
}
inline Value to_value(std::int64_t v) {
  return v;
}
inline Value to_value(int v) {
  return std::int64_t{v};
}
inline Value to_value(bool v) {
  return std::int64_t{v ? 1 : 0};
}
inline Value to_value(double v) {
  return v;
}
inline Value to_value(std::string_view v) {
  return v;
}
inline Value to_value(const std::string& v) {
  return std::string_view(v);
}
// Without this overload a literal would convert to bool. The pointer must not be null.
inline Value to_value(const char* v) {
  return std::string_view(v);
}
template <typename T>
Value to_value(const std::optional<T>& v) {
  return v ? to_value(*v) : Value{Null{}};
}

}  // namespace zarn::db
