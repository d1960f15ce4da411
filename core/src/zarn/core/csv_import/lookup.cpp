/*
 * Turns a lookup CSV into records: the file is read whole, ProfileReader yields each row's fields
 * in the order of kLookupColumns, and load_lookup_csv trims or parses them into a LookupRecord.
 */
#include "zarn/core/csv_import/lookup.hpp"

#include <array>

#include "zarn/core/csv_import/lookup_yields_fields.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

// load_lookup_csv takes the fields by position, f[0] to f[7], so a column moved here must move
// there too.
constexpr std::array<Column, 8> kLookupColumns = {{
    {"Symbol", true},
    {"Description", true},
    {"Category", false},
    {"number_of_shares", true},
    {"PE(TTM)", true},
    {"Yield (TTM)", true},
    {"current_price", true},
    {"current value", false},
}};

std::optional<std::string> category_of(std::optional<std::string> field) {
  if (!field) return std::nullopt;
  const std::string_view trimmed = text::trim(*field);
  if (trimmed.empty() || trimmed == "nan") return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::vector<LookupRecord> load_lookup_csv(std::string_view path) {
  const std::string data = read_profile_file(path, "Lookup CSV not found: ");
  ProfileReader reader(data, kLookupColumns);
  std::vector<LookupRecord> records;
  while (auto row = reader.next()) {
    auto& f = *row;
    // Columns marked true can be dereferenced because next() throws when one is missing; the two
    // marked false may be absent and go through helpers that accept that.
    records.push_back({
        .symbol = std::string(text::trim(*f[0])),
        .description = std::string(text::trim(*f[1])),
        .category = category_of(std::move(f[2])),
        .number_of_shares = text::parse_plain_text(*f[3]),
        .pe_ttm = text::parse_plain_text(*f[4]),
        .yield_ttm = text::parse_percent_text(*f[5]),
        .current_price = text::parse_money_text(*f[6]),
        .current_value = non_empty(std::move(f[7])),
    });
  }
  return records;
}

}  // namespace zarn::csv_import
