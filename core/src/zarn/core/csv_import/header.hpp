#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/csv_import/csv_reader.hpp"

namespace zarn::csv {

// A column as the broker names it. A header cell names it after trimming and
// without regard to case; a money column may carry the suffix " ($)", and
// some files use another name for the same column.
struct Column {
  std::string_view name;
  bool money = false;
  std::string_view alias = {};
};

// Where each column stands in a header row.
struct HeaderMap {
  std::vector<std::optional<std::size_t>> index;  // one per column
  std::size_t width = 0;                          // fields of the header row
  std::optional<std::string_view> duplicate;      // the first column named twice
  bool names(std::size_t column) const { return index[column].has_value(); }
};

HeaderMap map_header(const std::vector<std::string>& cells, std::span<const Column> columns);

struct Header {
  Record row;
  HeaderMap map;
};

// Reads records until one names every column of `required` (indexes into
// `columns`): the lines before the header (blank lines, rows of bare commas,
// a title) are passed over. When no record does, the required columns that
// the record naming most of them lacks.
std::expected<Header, std::vector<std::size_t>> find_header(Reader& reader,
                                                            std::span<const Column> columns,
                                                            std::span<const std::size_t> required);

// Whether some record of `text` names every column of `required`.
bool has_header(std::string_view text, std::span<const Column> columns,
                std::span<const std::size_t> required);

// "no column Amount or Amount ($)", "no columns Account Name and Symbol".
std::string missing_columns_text(std::span<const Column> columns,
                                 std::span<const std::size_t> missing);

}  // namespace zarn::csv
