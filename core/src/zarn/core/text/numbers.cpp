#include "zarn/core/text/numbers.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <utility>

#include "zarn/core/text/unicode.hpp"

namespace zarn::text {

std::optional<double> parse_f64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars also reads "inf" and "nan", and refuses a magnitude beyond the
  // double's range; neither is an amount.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

namespace {

// "(x)" -> x and whether it was in parentheses, the accounting form of a
// negative amount; a parenthesis without its partner leaves the text as it is.
std::pair<std::string_view, bool> accounting_negative(std::string_view s) {
  if (s.size() < 2 || !s.starts_with('(') || !s.ends_with(')')) return {s, false};
  return {trim(s.substr(1, s.size() - 2)), true};
}

std::optional<double> negated_if(std::optional<double> value, bool negative) {
  if (!value || !negative) return value;
  return -*value;
}

}  // namespace

std::optional<double> parse_money_text(std::string_view text) {
  const auto [inner, negative] = accounting_negative(trim(text));
  std::string cleaned;
  for (const char c : inner) {
    if (c != '$' && c != ',') cleaned.push_back(c);
  }
  const std::string_view number = trim(cleaned);
  if (number.empty()) return std::nullopt;
  // A sign inside the parentheses as well is no amount a broker writes.
  if (negative && (number.front() == '-' || number.front() == '+')) return std::nullopt;
  return negated_if(parse_f64(number), negative);
}

std::optional<double> parse_percent_text(std::string_view text) {
  auto [s, negative] = accounting_negative(trim(text));
  while (s.starts_with('+')) s.remove_prefix(1);
  while (s.ends_with('%')) s.remove_suffix(1);
  s = trim(s);
  if (s.empty()) return std::nullopt;
  if (negative && s.front() == '-') return std::nullopt;
  return negated_if(parse_f64(s), negative);
}

std::string format_f64(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, end);
}

std::string format_fixed(double v, int decimals) {
  return fmt::format("{:.{}f}", v, decimals);
}

}  // namespace zarn::text
