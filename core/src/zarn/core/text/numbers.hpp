#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::text {

// Locale-free parse of a whole text as a finite double: optional sign, digits
// with an optional fraction and exponent. Nothing else: "inf", "nan" and
// magnitudes outside the double's range do not read.
std::optional<double> parse_f64(std::string_view s);
// Money as brokers write it, trimmed: "$1,234.56" -> 1234.56, "-$12.00" ->
// -12, and an amount in accounting parentheses negative: "(1,850.00)" and
// "($24.15)" -> -1850 and -24.15. Empty or unreadable -> absent.
std::optional<double> parse_money_text(std::string_view text);
// "+12.5%" -> 12.5, "4.1 %" -> 4.1, "(3.2%)" -> -3.2; empty or unreadable -> absent.
std::optional<double> parse_percent_text(std::string_view text);
// Shortest text that reads back as the same double, never in exponent form
// ("100", "0.1", "-4.2", "0.0000001"); non-finite values as "inf", "-inf", "NaN".
std::string format_f64(double v);
// Fixed number of decimals, rounded half to even on the binary value as
// printf does ("2500.00").
std::string format_fixed(double v, int decimals);

}  // namespace zarn::text
