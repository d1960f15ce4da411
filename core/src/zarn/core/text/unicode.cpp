#include "zarn/core/text/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace zarn::text {

namespace {

bool is_space(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

std::string map_case(std::string_view s, bool upper) {
  // Plain ASCII, as most symbols and actions are, maps letter by letter the
  // way the root locale maps it, without the round trip through UTF-16.
  if (std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  if (upper) {
    u.toUpper(icu::Locale::getRoot());
  } else {
    u.toLower(icu::Locale::getRoot());
  }
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

Utf8Step utf8_step(std::string_view s, std::size_t at) {
  // No sequence is longer than four bytes: the rest of a long text is not read.
  const auto* p = reinterpret_cast<const uint8_t*>(s.data() + at);
  const auto len = static_cast<int32_t>(std::min<std::size_t>(s.size() - at, 4));
  int32_t next = 0;
  UChar32 c;
  U8_NEXT(p, next, len, c);
  return {static_cast<std::size_t>(next), c >= 0};
}

std::string_view trim(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto len = static_cast<int32_t>(s.size());
  int32_t start = 0;
  while (start < len) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(p, next, len, c);
    if (c < 0 || !is_space(c)) break;
    start = next;
  }
  int32_t end = len;
  while (end > start) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(p, start, prev, c);
    if (c < 0 || !is_space(c)) break;
    end = prev;
  }
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::string to_upper(std::string_view s) {
  return map_case(s, true);
}
std::string to_lower(std::string_view s) {
  return map_case(s, false);
}

bool equal_ignore_case_trimmed(std::string_view a, std::string_view b) {
  return to_lower(trim(a)) == to_lower(trim(b));
}

}  // namespace zarn::text
