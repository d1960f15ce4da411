#include "zarn/core/csv_import/positions.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/io/input_file.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

// Header names in the order of PositionRecord's fields.
constexpr std::array<std::string_view, 9> kColumns = {
    "Account Name",
    "Symbol",
    "Description",
    "Quantity",
    "Current Value",
    "Cost Basis Total",
    "Last Price",
    "Total Gain/Loss Dollar",
    "Total Gain/Loss Percent",
};

std::array<std::string*, 9> fields_of(PositionRecord& r) {
  return {&r.account_name,           &r.symbol,           &r.description, &r.quantity,
          &r.current_value,          &r.cost_basis_total, &r.last_price,  &r.total_gain_loss_dollar,
          &r.total_gain_loss_percent};
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 if none.
std::size_t utf8_sequence_length(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t i = 2; i < len; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return len;
}

// The 1-based number of the first field that is not UTF-8, if any.
std::optional<std::size_t> first_non_utf8_field(const csv::Record& record) {
  for (std::size_t f = 0; f < record.fields.size(); ++f) {
    std::string_view s = record.fields[f];
    while (!s.empty()) {
      const std::size_t len = utf8_sequence_length(s);
      if (len == 0) return f + 1;
      s.remove_prefix(len);
    }
  }
  return std::nullopt;
}

std::string position_of(const csv::Record& record) {
  return fmt::format("line {}, byte {}", record.line, record.byte);
}

void trim_fields(csv::Record& record) {
  for (std::string& field : record.fields) field = std::string(text::trim(field));
}

void add_to(std::optional<double>& sum, std::optional<double> value) {
  if (value) sum = sum.value_or(0.0) + *value;
}

void warn(std::string_view what, const std::filesystem::path& path, std::string_view error) {
  fmt::print(stderr, "Warning: {} {}: {}\n", what, path.string(), error);
}

// Where each of the nine columns stands in the header row.
struct HeaderMap {
  std::array<std::optional<std::size_t>, 9> index{};
  std::optional<std::string_view> duplicate;  // first of the nine named twice
};

HeaderMap map_header(const std::vector<std::string>& header) {
  HeaderMap map;
  for (std::size_t i = 0; i < header.size(); ++i) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (header[i] != kColumns[c]) continue;
      if (map.index[c] && !map.duplicate) map.duplicate = kColumns[c];
      if (!map.index[c]) map.index[c] = i;
    }
  }
  return map;
}

}  // namespace

std::optional<double> parse_money_text(std::string_view text) {
  std::string cleaned;
  for (const char c : text::trim(text)) {
    if (c != '$' && c != ',') cleaned.push_back(c);
  }
  if (cleaned.empty()) return std::nullopt;
  return text::parse_f64(cleaned);
}

std::optional<double> parse_percent_text(std::string_view text) {
  std::string_view s = text::trim(text);
  while (s.starts_with('+')) s.remove_prefix(1);
  while (s.ends_with('%')) s.remove_suffix(1);
  s = text::trim(s);
  if (s.empty()) return std::nullopt;
  return text::parse_f64(s);
}

void accumulate_position(PositionTotals& totals, const PositionRecord& row) {
  const std::string_view symbol = text::trim(row.symbol);
  if (symbol.size() >= 2 && symbol.ends_with("**")) {
    if (const auto dollars = parse_money_text(row.current_value)) totals.quantity += *dollars;
    totals.last_price = 1.0;
  } else {
    totals.quantity += text::parse_f64(text::trim(row.quantity)).value_or(0.0);
    if (!totals.last_price) totals.last_price = parse_money_text(row.last_price);
  }
  add_to(totals.cost_basis, parse_money_text(row.cost_basis_total));
  add_to(totals.current_value, parse_money_text(row.current_value));
  add_to(totals.gain_loss_dollars, parse_money_text(row.total_gain_loss_dollar));
  if (!totals.gain_loss_percent) {
    totals.gain_loss_percent = parse_percent_text(row.total_gain_loss_percent);
  }
}

namespace {

// The accepted rows of one file's content; `path` names it in warnings.
std::vector<PositionRecord> rows_of(std::string_view data, const std::filesystem::path& path) {
  csv::Reader reader(csv::strip_bom(data));
  std::optional<csv::Record> header = reader.next();
  if (!header) return {};
  if (const auto field = first_non_utf8_field(*header)) {
    throw CoreError::csv(
        fmt::format("{}: invalid UTF-8 in header field {}", position_of(*header), *field));
  }
  trim_fields(*header);
  const HeaderMap columns = map_header(header->fields);

  std::vector<PositionRecord> rows;
  while (std::optional<csv::Record> record = reader.next()) {
    if (const auto field = first_non_utf8_field(*record)) {
      warn("failed to read a record in", path,
           fmt::format("{}: invalid UTF-8 in field {}", position_of(*record), *field));
      continue;
    }
    if (record->fields.size() < header->fields.size()) continue;
    if (columns.duplicate) {
      warn("failed to parse valid-looking row in", path,
           fmt::format("{}: duplicate field `{}`", position_of(*record), *columns.duplicate));
      continue;
    }
    trim_fields(*record);
    PositionRecord row;
    const auto targets = fields_of(row);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (columns.index[c]) *targets[c] = std::move(record->fields[*columns.index[c]]);
    }
    if (row.symbol.empty() || row.account_name.empty() || row.symbol.starts_with("---")) continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::vector<PositionRecord> read_positions_file(const std::filesystem::path& path) {
  return rows_of(io::read_input_file(path), path);
}

std::vector<PositionRecord> read_positions_files(std::span<const std::filesystem::path> paths) {
  std::vector<PositionRecord> rows;
  // One export picked twice, under its own name and a copy's, would count
  // every holding twice: a content already read is passed over.
  std::unordered_set<std::string> contents;
  for (const std::filesystem::path& path : paths) {
    auto [content, first] = contents.insert(io::read_input_file(path));
    if (!first) continue;
    std::vector<PositionRecord> file_rows = rows_of(*content, path);
    rows.insert(rows.end(), std::make_move_iterator(file_rows.begin()),
                std::make_move_iterator(file_rows.end()));
  }
  if (rows.empty()) throw CoreError::missing_csv_files();
  return rows;
}

}  // namespace zarn::csv_import
