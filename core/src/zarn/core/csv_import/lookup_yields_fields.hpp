#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/csv_import/csv_reader.hpp"

namespace zarn::csv_import {

// A column read by its exact header text.
struct Column {
  std::string_view header;
  bool required;
};

// The whole file of `path`. A path without file information fails with
// CoreError::Io of `not_found_prefix` + the path as given; a file that cannot
// be opened or read (a folder, say) with the system's text.
std::string read_profile_file(std::string_view path, std::string_view not_found_prefix);

// Reads the data records of a file whose first record is its header row, by
// header name. Strict: a record with another field count than the header row
// fails, and so does every record when a required column is missing or a
// column is named twice, or when a field of a read column is not UTF-8
// (CoreError::Csv naming the record's position).
class ProfileReader {
 public:
  // `text` must outlive the reader; a leading byte-order mark is skipped.
  ProfileReader(std::string_view text, std::span<const Column> columns);

  // The fields of the next data record in the order of `columns` (nothing for
  // an optional column the file lacks), or nothing at the end of the file.
  std::optional<std::vector<std::optional<std::string>>> next();

 private:
  csv::Reader reader_;
  std::span<const Column> columns_;
  std::optional<std::size_t> header_size_;
  std::vector<std::optional<std::size_t>> index_;  // header position of each column
  std::optional<std::string> header_problem_;      // fails every data record
  std::uint64_t record_number_ = 0;
};

// An optional text column: empty is absent.
std::optional<std::string> non_empty(std::optional<std::string> field);

}  // namespace zarn::csv_import
