/*
 * Finds the header row of a CSV text and maps each wanted column to the cell that names it.
 * find_header pulls records from the caller's reader and hands them to map_header, which tests
 * each cell against each column through names_column. On success the reader stands just past the
 * header, so its next record is the first one below; on failure it has been read to the end, and
 * another search needs a fresh reader.
 */
#include "zarn/core/csv_import/header.hpp"

#include <algorithm>

#include "zarn/core/text/unicode.hpp"

namespace zarn::csv {

namespace {

constexpr std::string_view kMoneySuffix = " ($)";

// Column names are ASCII: lowered letter by letter, without a copy.
bool same_name(std::string_view cell_lower, std::string_view name) {
  return !name.empty() && std::ranges::equal(cell_lower, name, {}, {}, [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
}

enum class Naming { None, Name, Alias };

Naming names_column(std::string_view cell, const Column& column) {
  const std::string_view trimmed = text::trim(cell);
  // Cheap first: most cells of a preamble or a data row are no header name.
  const std::size_t longest =
      std::max(column.name.size() + kMoneySuffix.size(), column.alias.size());
  // For "Symbol" without an alias, longest is 6 + 4 = 10, so a trimmed cell of more than 20 bytes
  // is refused before it is lowered.
  if (trimmed.empty() || trimmed.size() > 2 * longest) return Naming::None;
  std::string lower = text::to_lower(trimmed);
  if (same_name(lower, column.name)) return Naming::Name;
  if (same_name(lower, column.alias)) return Naming::Alias;
  if (!column.money || !lower.ends_with(kMoneySuffix)) return Naming::None;
  // "amount ($)" is cut from 10 to 6 bytes. It ranks as Name, so "Amount" and "Amount ($)" in one
  // row make a duplicate.
  lower.resize(lower.size() - kMoneySuffix.size());
  return same_name(text::trim(lower), column.name) ? Naming::Name : Naming::None;
}

std::string spelled(const Column& column) {
  std::string out(column.name);
  if (column.money) out += " or " + std::string(column.name) + std::string(kMoneySuffix);
  return out;
}

}  // namespace

HeaderMap map_header(const std::vector<std::string>& cells, std::span<const Column> columns) {
  HeaderMap map{.index = std::vector<std::optional<std::size_t>>(columns.size()),
                .width = cells.size(),
                .duplicate = std::nullopt};
  // A column's own name wins over its other name ("Cost Basis Total" over
  // "Cost Basis"); a name given twice is a duplicate.
  std::vector<Naming> named_by(columns.size(), Naming::None);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Naming naming = names_column(cells[i], columns[c]);
      if (naming == Naming::None) continue;
      // Two cells clash only at the same rank: with "Cost Basis" then "Cost Basis Total" the index
      // moves from 0 to 1 and duplicate stays empty. In a clash the first cell keeps the index.
      if (named_by[c] == naming && !map.duplicate) map.duplicate = columns[c].name;
      if (named_by[c] == Naming::None || (naming == Naming::Name && named_by[c] == Naming::Alias)) {
        map.index[c] = i;
        named_by[c] = naming;
      }
    }
  }
  return map;
}

std::expected<Header, std::vector<std::size_t>> find_header(Reader& reader,
                                                            std::span<const Column> columns,
                                                            std::span<const std::size_t> required) {
  // Starts as the whole of required, so a text without records reports them all. Only a strictly
  // shorter list replaces it, so on a tie the earlier record's list stays.
  std::vector<std::size_t> fewest_missing(required.begin(), required.end());
  while (std::optional<Record> record = reader.next()) {
    HeaderMap map = map_header(record->fields, columns);
    std::vector<std::size_t> missing;
    for (const std::size_t c : required) {
      if (!map.names(c)) missing.push_back(c);
    }
    if (missing.empty()) return Header{.row = std::move(*record), .map = std::move(map)};
    if (missing.size() < fewest_missing.size()) fewest_missing = std::move(missing);
  }
  return std::unexpected(std::move(fewest_missing));
}

bool has_header(std::string_view text, std::span<const Column> columns,
                std::span<const std::size_t> required) {
  Reader reader(strip_bom(text));
  return find_header(reader, columns, required).has_value();
}

std::string missing_columns_text(std::span<const Column> columns,
                                 std::span<const std::size_t> missing) {
  std::string out = missing.size() == 1 ? "no column " : "no columns ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Three names read "A, B and C".
    if (i > 0) out += i + 1 == missing.size() ? " and " : ", ";
    out += spelled(columns[missing[i]]);
  }
  return out;
}

}  // namespace zarn::csv
