/*
 * Brings the bytes of a CSV file to UTF-8, choosing the conversion by the first two bytes. Only
 * text with a UTF-16 byte-order mark is rebuilt, through ICU.
 */
#include "zarn/core/csv_import/csv_file.hpp"

#include <unicode/ustring.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "zarn/core/error.hpp"
#include "zarn/core/io/input_file.hpp"

namespace zarn::csv {

namespace {

std::string from_utf16(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0)
    throw CoreError::csv("the file's UTF-16 text ends in half a character");
  std::vector<UChar> units(bytes.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Little endian puts the low byte first: 41 00 gives hi 00 and lo 41, the unit 0x0041. The
    // unsigned casts keep bytes from 0x80 up from turning negative in the shift.
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (big_endian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (big_endian ? 1 : 0)]);
    units[i] = static_cast<UChar>((hi << 8) | lo);
  }
  const auto length = static_cast<int32_t>(units.size());
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  // This first call only measures. With no room to write, an overflow status is the expected
  // result, while an unpaired surrogate gives a real failure.
  u_strToUTF8(nullptr, 0, &needed, units.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    throw CoreError::csv("the file's UTF-16 text holds a broken character");
  }
  std::string out(static_cast<std::size_t>(needed), '\0');
  // ICU does nothing when handed a failed status, so the overflow from measuring must be cleared
  // before the second call.
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), needed, nullptr, units.data(), length, &status);
  if (U_FAILURE(status)) throw CoreError::csv("the file's UTF-16 text holds a broken character");
  return out;
}

}  // namespace

std::string utf8_text(std::string bytes) {
  const std::string_view b = bytes;
  if (b.starts_with("\xFF\xFE")) return from_utf16(b.substr(2), false);
  if (b.starts_with("\xFE\xFF")) return from_utf16(b.substr(2), true);
  return bytes;
}

std::string read_csv_file(const std::filesystem::path& path) {
  return utf8_text(io::read_input_file(path));
}

}  // namespace zarn::csv
