#include "zarn/core/csv_import/positions.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/csv_import/header.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/holding_cost.hpp"
#include "zarn/core/pending_activity.hpp"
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
    {.name = "Cost Basis Total", .alias = "Cost Basis"},  // the earlier layouts' name
    {.name = "Last Price"},
    {.name = "Total Gain/Loss Dollar"},
    {.name = "Total Gain/Loss Percent"},
}};
// The fold keys: a record naming both is the header.
constexpr std::array<std::size_t, 2> kRequired = {0, 1};
constexpr std::size_t kCostColumn = 5;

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

// The broker writes "--" or "n/a" where a value is unknown: no value, not a
// broken one.
bool no_value(std::string_view field) {
  return field.empty() || field == "--" || text::to_lower(field) == "n/a";
}

bool is_pending_line(std::string_view symbol) {
  return text::to_lower(symbol) == text::to_lower(kPendingActivitySymbol);
}

// Why a decoded row cannot be read, if it cannot.
std::optional<std::string> unreadable(const PositionRecord& row) {
  if (row.symbol.empty()) return "no symbol";
  if (row.account_name.empty()) return "no account name";
  using Reading = std::optional<double> (*)(std::string_view);
  const Reading quantity = [](std::string_view t) { return text::parse_f64(t); };
  const std::pair<const std::string*, Reading> values[] = {
      {&row.quantity, quantity},
      {&row.current_value, parse_money_text},
      {&row.cost_basis_total, parse_money_text},
      {&row.last_price, parse_money_text},
      {&row.total_gain_loss_dollar, parse_money_text},
      {&row.total_gain_loss_percent, parse_percent_text},
  };
  for (const auto& [value, reads] : values) {
    if (!no_value(*value) && !reads(*value)) return csv::not_a_number(*value);
  }
  return std::nullopt;
}

void trim_fields(csv::Record& record) {
  for (std::string& field : record.fields) field = std::string(text::trim(field));
}

void add_to(std::optional<double>& sum, std::optional<double> value) {
  if (value) sum = sum.value_or(0.0) + *value;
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
  if (is_cash_position(symbol)) {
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

// What identifies a row of the file: its account and symbol, where it has them.
std::string identity_of(const csv::Record& record, const csv::HeaderMap& columns) {
  const auto field = [&](std::size_t c) -> std::string_view {
    const auto at = columns.index[c];
    return at && *at < record.fields.size() ? std::string_view(record.fields[*at]) : "";
  };
  return csv::row_identity({field(0), field(1)});
}

// The accepted rows of one file's content, and the others named.
PositionsFile rows_of(std::string_view data) {
  csv::Reader reader(csv::strip_bom(data));
  auto header = csv::find_header(reader, kColumns, kRequired);
  if (!header) {
    PositionsFile none;
    none.unread = no_header_reason(data, header.error());
    return none;
  }
  if (const auto field = first_non_utf8_field(header->row)) {
    throw CoreError::csv(
        fmt::format("{}: invalid UTF-8 in header field {}", position_of(header->row), *field));
  }
  const csv::HeaderMap& columns = header->map;

  PositionsFile file;
  file.has_cost = columns.names(kCostColumn);
  const auto skip_row = [&](const csv::Record& record, std::string row, std::string reason) {
    file.tally.skip(
        {.file = {}, .line = record.line, .row = std::move(row), .reason = std::move(reason)});
  };
  const auto skip = [&](const csv::Record& record, std::string reason) {
    skip_row(record, identity_of(record, columns), std::move(reason));
  };
  while (std::optional<csv::Record> record = reader.next()) {
    if (!csv::is_data(*record)) continue;
    if (auto why = csv::stray_quote(record->unclosed_quote, record->line, record->last_line)) {
      skip(*record, std::move(*why));
      continue;
    }
    if (const auto field = first_non_utf8_field(*record)) {
      skip(*record, fmt::format("invalid UTF-8 in field {}", *field));
      continue;
    }
    if (record->fields.size() > columns.width) {
      // Read by position, such a row would put each value in the wrong column.
      auto joined = realign_long_row(record->fields, columns.width);
      if (!joined) {
        skip(*record,
             fmt::format("{} fields, but the header has {}", record->fields.size(), columns.width));
        continue;
      }
      record->fields = std::move(*joined);
    }
    if (columns.duplicate) {
      skip(*record, fmt::format("column {} named twice", *columns.duplicate));
      continue;
    }
    trim_fields(*record);
    // A short row (the broker's pending line is one) reads its missing fields as empty.
    PositionRecord row;
    const auto targets = fields_of(row);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      const auto at = columns.index[c];
      if (at && *at < record->fields.size()) *targets[c] = std::move(record->fields[*at]);
    }
    if (row.symbol.starts_with("---")) continue;  // a separator line
    const bool short_row = record->fields.size() < columns.width;
    if (short_row && (row.symbol.empty() || row.account_name.empty())) {
      skip_row(*record, csv::row_identity({row.account_name, row.symbol}),
               "fewer fields than the header");
      continue;
    }
    if (auto why = unreadable(row)) {
      skip_row(*record, csv::row_identity({row.account_name, row.symbol}), std::move(*why));
      continue;
    }
    if (is_pending_line(row.symbol)) row.symbol = kPendingActivitySymbol;
    file.rows.push_back(std::move(row));
    ++file.tally.read;
  }
  if (!file.rows.empty()) return file;
  if (columns.duplicate) {
    file.unread = fmt::format("column {} named twice", *columns.duplicate);
  } else if (file.tally.skipped > 0) {
    file.unread = fmt::format("none of its rows could be read ({} skipped)", file.tally.skipped);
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
  return rows_of(csv::read_csv_file(path));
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
    PositionsFile file = csv::naming_file(path, [&] { return rows_of(seen->first); });
    read.tally.add(file.tally, file_name(path));
    if (file.unread) {
      read.files_skipped.push_back(file_name(path) + ": " + *file.unread);
      continue;
    }
    if (!file.has_cost) read.files_without_cost.push_back(file_name(path));
    read.files.push_back({.path = path, .rows = std::move(file.rows)});
  }
  if (read.files.empty()) {
    throw CoreError::nothing_read(fmt::format("no positions read from the chosen files: {}",
                                              fmt::join(read.files_skipped, "; ")));
  }
  return read;
}

}  // namespace zarn::csv_import
