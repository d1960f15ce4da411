#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::text {

// One step through UTF-8: the sequence at a place, well-formed or not. An
// ill-formed one is its maximal subpart (at least one byte), which U+FFFD
// replaces in the best practice that browsers and ICU follow.
struct Utf8Step {
  std::size_t length;
  bool valid;
};
// The step at s[at], which must be inside s.
Utf8Step utf8_step(std::string_view s, std::size_t at);
// U+FFFD in UTF-8, for each ill-formed sequence a lossy reading replaces.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Trims code points with the Unicode White_Space property from both ends.
std::string_view trim(std::string_view s);
// Full Unicode case mapping (one code point may map to several).
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
// Case-insensitive comparison after trimming, as category names are compared.
bool equal_ignore_case_trimmed(std::string_view a, std::string_view b);

}  // namespace zarn::text
