#include "zarn/core/enrichment/normalizer.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "zarn/core/text/unicode.hpp"

namespace zarn::enrichment {

namespace {

// Code points of `s` when every one is alphabetic (any script), else none.
std::optional<std::size_t> letter_count(std::string_view s) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto len = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  std::size_t count = 0;
  while (i < len) {
    UChar32 c;
    U8_NEXT(p, i, len, c);
    if (c < 0 || !u_isUAlphabetic(c)) return std::nullopt;
    ++count;
  }
  return count;
}

}  // namespace

std::vector<std::string> normalize_symbol(std::string_view symbol) {
  const std::string s(text::trim(symbol));
  if (s.find('.') != std::string::npos) {
    std::string undotted = s;
    std::erase(undotted, '.');
    return {s, undotted};
  }
  if (const auto letters = letter_count(s); letters && *letters >= 4) {
    // The last code point may take several bytes.
    std::size_t last = s.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(s[last]) & 0xC0) == 0x80) --last;
    return {s, s.substr(0, last) + "." + s.substr(last)};
  }
  return {s};
}

}  // namespace zarn::enrichment
