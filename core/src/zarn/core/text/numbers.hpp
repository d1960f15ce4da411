#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::text {

// Locale-free parse of a whole text as a finite double: optional sign, digits
// with an optional fraction and exponent. Nothing else: "inf", "nan" and
// magnitudes outside the double's range do not read.
std::optional<double> parse_f64(std::string_view s);
// The one reader of every number in a broker's file, a spreadsheet's re-save
// of one, or a lookup or yields file. Trimmed; then, in any combination:
// thousands separators ("," a blank or a no-break space, between groups of
// three digits of the whole part: "2,337.151", "12 000.00"), a sign ("-", the
// Unicode minus "−" or "+") or accounting parentheses for a negative
// ("(1,850.00)"), and the form's own sign: "$" before money (after or before
// the number's sign: "-$12.00", "$-12.00"), "%" after a percent. A number
// misgrouped ("1,5", "1234,567"), with two signs ("(-5)") or with another
// form's sign ("$5" as a quantity) does not read. Empty or unreadable -> absent.
enum class NumberForm { Plain, Money, Percent };
std::optional<double> parse_number_text(std::string_view text, NumberForm form);
// A quantity, a share count or a ratio: "2,337.151" -> 2337.151.
inline std::optional<double> parse_plain_text(std::string_view text) {
  return parse_number_text(text, NumberForm::Plain);
}
// "$1,234.56" -> 1234.56, "-$12.00" -> -12, "($24.15)" -> -24.15.
inline std::optional<double> parse_money_text(std::string_view text) {
  return parse_number_text(text, NumberForm::Money);
}
// "+12.5%" -> 12.5, "4.1 %" -> 4.1, "(3.2%)" -> -3.2.
inline std::optional<double> parse_percent_text(std::string_view text) {
  return parse_number_text(text, NumberForm::Percent);
}
// Shortest text that reads back as the same double, never in exponent form
// ("100", "0.1", "-4.2", "0.0000001"); non-finite values as "inf", "-inf", "NaN".
std::string format_f64(double v);
// Fixed number of decimals, rounded half to even on the binary value as
// printf does ("2500.00").
std::string format_fixed(double v, int decimals);

}  // namespace zarn::text
