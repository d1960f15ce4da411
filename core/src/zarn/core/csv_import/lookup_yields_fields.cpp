/*
 * Loads a CSV file and yields its data records as fields in the caller's column order, matched by
 * exact header text. The first call of ProfileReader::next() also reads the header row, fills
 * index_ and stores any fault in header_problem_. That fault is thrown only once a data record
 * turns up, so an empty file or a lone header row simply ends. Later calls reuse the stored
 * mapping.
 */
#include "zarn/core/csv_import/lookup_yields_fields.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <filesystem>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/io/input_file.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

// U8_NEXT moves i past one code point and sets c negative on an ill-formed sequence. The length
// bounds the loop, so a NUL byte does not end it.
bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto len = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  while (i < len) {
    UChar32 c;
    U8_NEXT(p, i, len, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

std::string read_profile_file(std::string_view path, std::string_view not_found_prefix) {
  const std::filesystem::path p(path);
  io::refuse_nul(p);  // before the existence test, which would see the cut path
  std::error_code ec;
  // With ec given, a failed lookup returns false instead of throwing, so a path that cannot be
  // examined is reported as not found too.
  if (!std::filesystem::exists(p, ec)) {
    throw CoreError::io(std::string(not_found_prefix) + std::string(path));
  }
  return csv::read_csv_file(p);
}

// columns_ only views the caller's array, which must live as long as the reader.
ProfileReader::ProfileReader(std::string_view text, std::span<const Column> columns)
    : reader_(csv::strip_bom(text)), columns_(columns), index_(columns.size()) {}

std::optional<std::vector<std::optional<std::string>>> ProfileReader::next() {
  if (!header_size_) {
    const std::optional<csv::Record> header = reader_.next();
    if (!header) return std::nullopt;
    ++record_number_;
    header_size_ = header->fields.size();
    for (std::size_t i = 0; i < header->fields.size(); ++i) {
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (header->fields[i] != columns_[c].header) continue;
        // The first repeated column is the one reported, and it takes precedence over missing
        // columns below. The index overwritten here is never read, since each data record then
        // throws.
        if (index_[c] && !header_problem_) {
          header_problem_ = fmt::format("duplicate field `{}`", columns_[c].header);
        }
        index_[c] = i;
      }
    }
    // Every missing column named at once, so one look at the file tells all
    // that it lacks.
    std::vector<std::string> missing;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c].required && !index_[c])
        missing.push_back(fmt::format("`{}`", columns_[c].header));
    }
    if (!header_problem_ && !missing.empty()) {
      header_problem_ = fmt::format("missing field{} {}", missing.size() == 1 ? "" : "s",
                                    fmt::join(missing, ", "));
    }
  }

  std::optional<csv::Record> record = reader_.next();
  if (!record) return std::nullopt;
  // The header row counted as record 0, so the first data record is number 1. A header fault is
  // reported at this data record's position.
  const std::string position =
      fmt::format("record {} (line {}, byte {})", record_number_++, record->line, record->byte);
  // A file of another kind is told by the columns it lacks, before its rows' shapes.
  if (header_problem_) {
    throw CoreError::csv(fmt::format("CSV deserialize error: {}: {}", position, *header_problem_));
  }
  if (record->fields.size() != *header_size_) {
    throw CoreError::csv(fmt::format(
        "CSV error: {}: found record with {} fields, but the previous record has {} fields",
        position, record->fields.size(), *header_size_));
  }
  std::vector<std::optional<std::string>> out(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (!index_[c]) continue;
    // The field is moved out below, so no two entries of columns_ may share a header: the second
    // would read a moved-from string. Fields of unlisted columns are not checked for UTF-8.
    std::string& field = record->fields[*index_[c]];
    if (!valid_utf8(field)) {
      throw CoreError::csv(fmt::format("CSV deserialize error: {}: invalid UTF-8 in field `{}`",
                                       position, columns_[c].header));
    }
    out[c] = std::move(field);
  }
  return out;
}

std::optional<std::string> non_empty(std::optional<std::string> field) {
  if (field && field->empty()) return std::nullopt;
  return field;
}

}  // namespace zarn::csv_import
