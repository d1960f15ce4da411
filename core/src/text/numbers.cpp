/*
 * Converts between text and doubles without regard to the locale: parsing takes the whole string
 * or gives nullopt, and formatting writes plain decimals without an exponent.
 */
#include "text/numbers.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "text/unicode.hpp"

namespace zarn::text {

std::optional<double> parse_f64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // std::from_chars takes no leading plus but does take a minus, so the sign is removed above and
  // a second one refused here: "+-5" gives nullopt.
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  const std::string lower = to_lower(s);
  if (lower == "inf" || lower == "infinity") return negative ? -HUGE_VAL : HUGE_VAL;
  if (lower == "nan") return std::nan("");
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, like other parsers.
    value = std::fabs(value) > 1 ? HUGE_VAL : 0.0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    // Text left over fails the parse, as in "12abc" or "12 ".
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string format_f64(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // Without an exponent the largest doubles need 309 digits and the smallest well over 300
  // decimals, which 400 characters hold.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, end);
}

std::string format_fixed(double v, int decimals) {
  return fmt::format("{:.{}f}", v, decimals);
}

}  // namespace zarn::text
