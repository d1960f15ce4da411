/*
 * Turns a yields CSV into records in one pass: the whole file is read into memory, a reader walks
 * its rows by a fixed column table, and each row becomes one record.
 */
#include "zarn/core/csv_import/yields.hpp"

#include <array>

#include "zarn/core/csv_import/lookup_yields_fields.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

// The position here is the index into each row below, so reordering breaks the mapping. Columns
// flagged true are dereferenced without a check; those flagged false are handed on as optionals.
constexpr std::array<Column, 6> kYieldsColumns = {{
    {"Symbol", true},
    {"Description", true},
    {"Value", false},
    {"ticker", false},
    {"30-day SEC yield", true},
    {"12-month yield", true},
}};

}  // namespace

std::vector<YieldsRecord> load_yields_csv(std::string_view path) {
  const std::string data = read_profile_file(path, "Yields CSV not found: ");
  ProfileReader reader(data, kYieldsColumns);
  std::vector<YieldsRecord> records;
  while (auto row = reader.next()) {
    auto& f = *row;
    records.push_back({
        .symbol = std::string(text::trim(*f[0])),
        .description = std::string(text::trim(*f[1])),
        .value = non_empty(std::move(f[2])),
        .ticker = non_empty(std::move(f[3])),
        .yield_30_day_sec = text::parse_percent_text(*f[4]),
        .yield_12_month = text::parse_percent_text(*f[5]),
    });
  }
  return records;
}

}  // namespace zarn::csv_import
