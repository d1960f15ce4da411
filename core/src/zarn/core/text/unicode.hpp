#pragma once

#include <string>
#include <string_view>

namespace zarn::text {

// Trims code points with the Unicode White_Space property from both ends.
std::string_view trim(std::string_view s);
// Full Unicode case mapping (one code point may map to several).
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
// Case-insensitive comparison after trimming, as category names are compared.
bool equal_ignore_case_trimmed(std::string_view a, std::string_view b);

}  // namespace zarn::text
