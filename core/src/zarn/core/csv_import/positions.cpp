#include "zarn/core/csv_import/positions.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/csv_import/header.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

// Header names in the order of PositionRecord's fields.
constexpr std::array<csv::Column, 9> kColumns = {{
    {.name = "Account Name"},
    {.name = "Symbol"},
    {.name = "Description"},
    {.name = "Quantity"},
    {.name = "Current Value"},
    {.name = "Cost Basis Total"},
    {.name = "Last Price"},
    {.name = "Total Gain/Loss Dollar"},
    {.name = "Total Gain/Loss Percent"},
}};
// The fold keys: a record naming both is the header.
constexpr std::array<std::size_t, 2> kRequired = {0, 1};

std::array<std::string*, 9> fields_of(PositionRecord& r) {
  return {&r.account_name,           &r.symbol,           &r.description, &r.quantity,
          &r.current_value,          &r.cost_basis_total, &r.last_price,  &r.total_gain_loss_dollar,
          &r.total_gain_loss_percent};
}

// The 1-based number of the first field that is not UTF-8, if any.
std::optional<std::size_t> first_non_utf8_field(const csv::Record& record) {
  for (std::size_t f = 0; f < record.fields.size(); ++f) {
    const std::string_view s = record.fields[f];
    for (std::size_t i = 0; i < s.size();) {
      const text::Utf8Step step = text::utf8_step(s, i);
      if (!step.valid) return f + 1;
      i += step.length;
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

bool all_digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// "$7", "-$8", "+$1", "12": the first group of an amount cut at its separator.
bool is_first_group(std::string_view field) {
  std::string_view s = text::trim(field);
  if (s.starts_with('+') || s.starts_with('-')) s.remove_prefix(1);
  if (s.starts_with('$')) s.remove_prefix(1);
  return all_digits(s) && s.size() <= 3;
}

// "306.74", "306": a later group of three digits, the last with its cents.
bool is_later_group(std::string_view field) {
  const std::string_view s = text::trim(field);
  const std::size_t dot = s.find('.');
  const std::string_view group = s.substr(0, dot);
  return group.size() == 3 && all_digits(group) &&
         (dot == std::string_view::npos || all_digits(s.substr(dot + 1)));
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

std::string file_name(const std::filesystem::path& path) {
  return path.filename().string();
}

std::string no_header_reason(std::string_view data, const std::vector<std::size_t>& missing) {
  if (csv::is_history_text(data)) {
    return "a transaction history, to be imported under Import Transaction History";
  }
  return csv::missing_columns_text(kColumns, missing);
}

// The accepted rows of one file's content; `path` names it in warnings.
PositionsFile rows_of(std::string_view data, const std::filesystem::path& path) {
  csv::Reader reader(csv::strip_bom(data));
  auto header = csv::find_header(reader, kColumns, kRequired);
  if (!header) {
    return {.rows = {}, .rows_skipped = 0, .unread = no_header_reason(data, header.error())};
  }
  if (const auto field = first_non_utf8_field(header->row)) {
    throw CoreError::csv(
        fmt::format("{}: invalid UTF-8 in header field {}", position_of(header->row), *field));
  }
  const csv::HeaderMap& columns = header->map;

  PositionsFile file;
  const auto skip = [&](std::string_view what, const csv::Record& record, std::string_view why) {
    warn(what, path, fmt::format("{}: {}", position_of(record), why));
    ++file.rows_skipped;
  };
  while (std::optional<csv::Record> record = reader.next()) {
    if (const auto field = first_non_utf8_field(*record)) {
      skip("failed to read a record in", *record, fmt::format("invalid UTF-8 in field {}", *field));
      continue;
    }
    if (record->fields.size() < columns.width) continue;
    if (record->fields.size() > columns.width) {
      // Read by position, such a row would put each value in the wrong column.
      auto joined = realign_long_row(record->fields, columns.width);
      if (!joined) {
        skip("failed to parse valid-looking row in", *record,
             fmt::format("{} fields, but the header has {}", record->fields.size(), columns.width));
        continue;
      }
      record->fields = std::move(*joined);
    }
    if (columns.duplicate) {
      skip("failed to parse valid-looking row in", *record,
           fmt::format("duplicate field `{}`", *columns.duplicate));
      continue;
    }
    trim_fields(*record);
    PositionRecord row;
    const auto targets = fields_of(row);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (columns.index[c]) *targets[c] = std::move(record->fields[*columns.index[c]]);
    }
    if (row.symbol.empty() || row.account_name.empty() || row.symbol.starts_with("---")) continue;
    file.rows.push_back(std::move(row));
  }
  if (!file.rows.empty()) return file;
  if (columns.duplicate) {
    file.unread = fmt::format("column {} named twice", *columns.duplicate);
  } else if (file.rows_skipped > 0) {
    file.unread = fmt::format("none of its rows could be read ({} skipped)", file.rows_skipped);
  } else {
    file.unread = "no positions under its header";
  }
  return file;
}

}  // namespace

std::optional<std::vector<std::string>> realign_long_row(const std::vector<std::string>& fields,
                                                         std::size_t width) {
  if (fields.size() <= width) return std::nullopt;
  std::vector<bool> joins_next(fields.size(), false);
  std::size_t joins = 0;
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    if (is_first_group(fields[i]) && is_later_group(fields[i + 1])) {
      joins_next[i] = true;
      ++joins;
    }
  }
  // What lies beyond the columns once the cuts are joined must be blank.
  const std::size_t used = width + joins;
  if (fields.size() < used) return std::nullopt;
  for (std::size_t i = used; i < fields.size(); ++i) {
    if (!text::trim(fields[i]).empty()) return std::nullopt;
  }
  std::vector<std::string> out;
  out.reserve(width);
  for (std::size_t i = 0; i < used; ++i) {
    if (i > 0 && joins_next[i - 1]) {
      out.back() += "," + fields[i];
    } else {
      out.push_back(fields[i]);
    }
  }
  return out;
}

PositionsFile read_positions_file(const std::filesystem::path& path) {
  return rows_of(csv::read_csv_file(path), path);
}

bool is_positions_text(std::string_view text) {
  return csv::has_header(text, kColumns, kRequired);
}

PositionsRead read_positions_files(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) throw CoreError::missing_csv_files();
  PositionsRead read;
  // One export picked twice, under its own name and a copy's, would count
  // every holding twice: a content already read is passed over.
  std::unordered_map<std::string, std::string> first_name_of;
  for (const std::filesystem::path& path : paths) {
    auto [seen, first] = first_name_of.try_emplace(csv::read_csv_file(path), file_name(path));
    if (!first) {
      read.files_skipped.push_back(
          fmt::format("{}: the same export as {}, read once", file_name(path), seen->second));
      continue;
    }
    PositionsFile file = csv::naming_file(path, [&] { return rows_of(seen->first, path); });
    read.rows_skipped += file.rows_skipped;
    if (file.unread) read.files_skipped.push_back(file_name(path) + ": " + *file.unread);
    read.rows.insert(read.rows.end(), std::make_move_iterator(file.rows.begin()),
                     std::make_move_iterator(file.rows.end()));
  }
  if (read.rows.empty()) {
    throw CoreError::nothing_read(fmt::format("no positions read from the chosen files: {}",
                                              fmt::join(read.files_skipped, "; ")));
  }
  return read;
}

}  // namespace zarn::csv_import
