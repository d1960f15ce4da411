#include "zarn/core/text/numbers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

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

constexpr std::string_view kUnicodeMinus = "\u2212";
// The thousands separators of the locales a spreadsheet re-saves in: a comma,
// a blank, a no-break space and a narrow no-break space.
constexpr std::string_view kSeparators[] = {",", " ", "\u00A0", "\u202F"};

bool take(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// -1 for a minus, +1 for a plus, 0 for no sign; the sign taken off `s`.
int take_sign(std::string_view& s) {
  if (take(s, "-") || take(s, kUnicodeMinus)) return -1;
  if (take(s, "+")) return 1;
  return 0;
}

// "(x)" -> x and whether it was in parentheses, the accounting form of a
// negative amount; a parenthesis without its partner leaves the text as it is.
bool take_parentheses(std::string_view& s) {
  if (s.size() < 2 || !s.starts_with('(') || !s.ends_with(')')) return false;
  s = trim(s.substr(1, s.size() - 2));
  return true;
}

bool take_percent(std::string_view& s) {
  if (!s.ends_with('%')) return false;
  s.remove_suffix(1);
  s = trim(s);
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
  return std::ranges::all_of(s, is_digit);
}

// The number without its thousands separators, where each stands between
// groups of three digits of the whole part and all are of one kind; the
// fraction and exponent are left as they are for parse_f64 to judge.
std::optional<std::string> ungrouped(std::string_view s) {
  if (s.empty() || !(is_digit(s.front()) || s.front() == '.')) return std::nullopt;
  const std::size_t whole_end = std::min(s.find_first_of(".eE"), s.size());
  const std::string_view whole = s.substr(0, whole_end);
  const std::string_view rest = s.substr(whole_end);
  if (all_digits(whole)) return std::string(s);
  const std::size_t first = std::ranges::find_if_not(whole, is_digit) - whole.begin();
  const auto separator = std::ranges::find_if(
      kSeparators, [&](std::string_view sep) { return whole.substr(first).starts_with(sep); });
  if (separator == std::end(kSeparators) || first == 0 || first > 3) return std::nullopt;
  std::string digits(whole.substr(0, first));
  for (std::string_view tail = whole.substr(first); !tail.empty();) {
    if (!take(tail, *separator) || tail.size() < 3 || !all_digits(tail.substr(0, 3))) {
      return std::nullopt;
    }
    digits += tail.substr(0, 3);
    tail.remove_prefix(3);
  }
  return digits + std::string(rest);
}

}  // namespace

std::optional<double> parse_number_text(std::string_view text, NumberForm form) {
  std::string_view s = trim(text);
  const bool percent_outside = form == NumberForm::Percent && take_percent(s);
  const bool parenthesised = take_parentheses(s);
  if (form == NumberForm::Percent && !percent_outside) take_percent(s);
  int sign = take_sign(s);
  if (form == NumberForm::Money && take(s, "$")) {
    s = trim(s);
    if (sign == 0) sign = take_sign(s);
  }
  // A sign inside the parentheses as well is no number a broker writes.
  if (parenthesised && sign != 0) return std::nullopt;
  const std::optional<std::string> digits = ungrouped(s);
  if (!digits) return std::nullopt;
  const std::optional<double> value = parse_f64(*digits);
  if (!value) return std::nullopt;
  return parenthesised || sign < 0 ? -*value : *value;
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
