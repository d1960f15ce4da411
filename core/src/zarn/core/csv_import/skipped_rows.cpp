#include "zarn/core/csv_import/skipped_rows.hpp"

#include <fmt/format.h>

#include "zarn/core/text/unicode.hpp"

namespace zarn::csv {

void RowTally::skip(SkippedRow row) {
  ++skipped;
  if (listed.size() < kSkippedRowsListed) listed.push_back(std::move(row));
}

void RowTally::add(const RowTally& other, std::string_view file) {
  read += other.read;
  skipped += other.skipped;
  for (const SkippedRow& row : other.listed) {
    if (listed.size() >= kSkippedRowsListed) break;
    listed.push_back(row);
    if (listed.back().file.empty()) listed.back().file = file;
  }
}

namespace {

// A field of a broken row can run to the end of the file: a name shows its start.
std::string_view shortened(std::string_view part) {
  constexpr std::size_t kLongest = 60;
  if (part.size() <= kLongest) return part;
  std::size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
  return part.substr(0, cut);
}

}  // namespace

std::string row_identity(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) {
    const std::string_view trimmed = shortened(text::trim(part));
    if (trimmed.empty()) continue;
    if (!out.empty()) out += ", ";
    out += trimmed;
  }
  return out;
}

std::optional<std::string> stray_quote(bool unclosed, std::uint64_t line, std::uint64_t last_line) {
  // No field of a broker's row holds a line break: one that does was opened
  // by a quote that the broker never closed.
  if (unclosed) return "an unclosed quote from here to the end of the file";
  if (last_line > line) return fmt::format("an unclosed quote from here to line {}", last_line);
  return std::nullopt;
}

std::string not_a_number(std::string_view value) {
  return fmt::format("the value '{}' is not a number", shortened(text::trim(value)));
}

}  // namespace zarn::csv
