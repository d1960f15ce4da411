#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::text {

// Locale-free parse of a whole text as a finite double: optional sign, digits
// with an optional fraction and exponent. Nothing else: "inf", "nan" and
// magnitudes outside the double's range do not read.
std::optional<double> parse_f64(std::string_view s);
// Shortest text that reads back as the same double, never in exponent form
// ("100", "0.1", "-4.2", "0.0000001"); non-finite values as "inf", "-inf", "NaN".
std::string format_f64(double v);
// Fixed number of decimals, rounded half to even on the binary value as
// printf does ("2500.00").
std::string format_fixed(double v, int decimals);

}  // namespace zarn::text
