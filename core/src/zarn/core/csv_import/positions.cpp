#include "zarn/core/csv_import/positions.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <expected>
#include <ranges>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/csv_import/header.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/fingerprint.hpp"
#include "zarn/core/holding_cost.hpp"
#include "zarn/core/pending_activity.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

// Header names in the order of PositionRecord's fields.
constexpr std::array<csv::Column, 10> kColumns = {{
    // The layout of one column for both writes "ROTH IRA X12345678".
    {.name = "Account Name", .alias = "Account Name/Number"},
    {.name = "Symbol"},
    {.name = "Description"},
    {.name = "Quantity"},
    {.name = "Current Value"},
    {.name = "Cost Basis Total", .alias = "Cost Basis"},  // the earlier layouts' name
    {.name = "Last Price"},
    {.name = "Total Gain/Loss Dollar"},
    {.name = "Total Gain/Loss Percent"},
    {.name = "Account Number"},
}};
// The fold keys: a record naming both is the header.
constexpr std::array<std::size_t, 2> kRequired = {0, 1};
// The header of the layout with each account on a line of its own above its rows.
constexpr std::array<std::size_t, 2> kUnderAccountLines = {1, 4};
constexpr std::size_t kCostColumn = 5;
constexpr std::size_t kGainColumn = 7;

std::array<std::string*, 10> fields_of(PositionRecord& r) {
  return {&r.account_name,
          &r.symbol,
          &r.description,
          &r.quantity,
          &r.current_value,
          &r.cost_basis_total,
          &r.last_price,
          &r.total_gain_loss_dollar,
          &r.total_gain_loss_percent,
          &r.account_number};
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

// "the cost '1.2.3' is not a number, read as unknown" for each field of the
// row that is there but does not read, apart from those it cannot stand without.
std::vector<std::string> unread_fields(const PositionRecord& row) {
  using Reading = std::optional<double> (*)(std::string_view);
  const std::tuple<std::string_view, const std::string*, Reading> values[] = {
      {"quantity", &row.quantity, text::parse_plain_text},
      {"cost", &row.cost_basis_total, parse_money_text},
      {"last price", &row.last_price, parse_money_text},
      {"gain", &row.total_gain_loss_dollar, parse_money_text},
      {"gain in percent", &row.total_gain_loss_percent, parse_percent_text},
  };
  std::vector<std::string> unread;
  for (const auto& [name, value, reads] : values) {
    if (!no_value(*value) && !reads(*value)) {
      unread.push_back(fmt::format("the {} '{}' is not a number, read as unknown", name, *value));
    }
  }
  return unread;
}

// The row's value, or why it has none: a holding stands on its value, or on a
// quantity and a price that make it; the pending line and cash on the value.
std::expected<double, std::string> value_of(const PositionRecord& row) {
  if (const auto value = parse_money_text(row.current_value)) return *value;
  if (!no_value(row.current_value)) return std::unexpected(csv::not_a_number(row.current_value));
  const auto quantity = text::parse_plain_text(row.quantity);
  const auto price = parse_money_text(row.last_price);
  if (quantity && price && !is_cash_position(row.symbol) && !is_pending_line(row.symbol)) {
    return *quantity * *price;
  }
  return std::unexpected(quantity ? fmt::format("no value for its {} shares", row.quantity)
                                  : std::string("no value"));
}

// A file without a cost column may still state each holding's gain: its cost
// is then the value less that gain, so every figure of it is known.
void state_cost_by_gain(PositionRecord& row, double value) {
  if (is_cash_position(row.symbol) || row.symbol == kPendingActivitySymbol) return;
  if (const auto gain = parse_money_text(row.total_gain_loss_dollar)) {
    row.cost_basis_total = text::format_f64(value - *gain);
  }
}

struct AccountLabel {
  std::string name;
  std::string number;
};

// "ROTH IRA X12345678" and "INDIVIDUAL - X12345678": the number is the last
// word, the rest the name without the dash between them;
// "Individual - TOD...XXX123456": the number follows the dots.
AccountLabel split_account_label(std::string_view label) {
  label = text::trim(label);
  const std::size_t dots = label.find("...");
  const std::size_t space = label.find_last_of(' ');
  const std::size_t cut = dots != std::string_view::npos ? dots : space;
  if (cut == std::string_view::npos)
    return {.name = std::string(label), .number = std::string(label)};
  std::string_view name = text::trim(label.substr(0, cut));
  while (name.ends_with('-')) name = text::trim(name.substr(0, name.size() - 1));
  const std::size_t skip = dots != std::string_view::npos ? 3 : 1;
  return {.name = std::string(name), .number = std::string(text::trim(label.substr(cut + skip)))};
}

// "Individual - TOD...XXX123456,,,,": the line that names the account of the
// rows under it, in the layout without an account column.
std::optional<AccountLabel> account_line(const csv::Record& record) {
  if (record.fields.size() < 2 ||
      !std::ranges::all_of(record.fields | std::views::drop(1),
                           [](const std::string& f) { return text::trim(f).empty(); })) {
    return std::nullopt;
  }
  const std::string_view label = text::trim(record.fields.front());
  if (label.find("...") == std::string_view::npos) {
    // Else a number as the broker writes one: letters, then at least four digits.
    const std::string_view word = label.substr(label.find_last_of(' ') + 1);
    const std::size_t digits = word.find_first_of("0123456789");
    if (digits == std::string_view::npos || word.size() - digits < 4 ||
        !std::ranges::all_of(word.substr(digits), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
  }
  AccountLabel account = split_account_label(label);
  if (account.name.empty() || account.number.empty()) return std::nullopt;
  return account;
}

// "Account Total", "Account 401K Total", "Grand Total": the file's own sums,
// no holdings.
bool is_total_label(std::string_view text, bool symbol_column) {
  const std::string lower = text::to_lower(text::trim(text));
  return lower == "total" || lower.starts_with("grand total") ||
         (lower.starts_with("account") && lower.ends_with("total")) ||
         (symbol_column && lower.ends_with(" total"));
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

void accumulate_position(PositionTotals& totals, const PositionRecord& row) {
  const std::string_view symbol = text::trim(row.symbol);
  if (is_cash_position(symbol)) {
    if (const auto dollars = parse_money_text(row.current_value)) totals.quantity += *dollars;
    totals.last_price = 1.0;
  } else {
    totals.quantity += text::parse_plain_text(row.quantity).value_or(0.0);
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

bool names_account_and_number(const csv::Header& header) {
  const auto at = header.map.index[0];
  return at && text::to_lower(text::trim(header.row.fields[*at])) == "account name/number";
}

bool holds_a_number(const csv::Record& record) {
  return std::ranges::any_of(record.fields, [](const std::string& f) {
    return parse_money_text(f).has_value() || parse_percent_text(f).has_value();
  });
}

// The header, in the layout with an account column or, failing that, in the
// one with each account on a line of its own, with the account line above it;
// else the columns the first layout lacks.
struct FoundHeader {
  csv::Header header;
  std::optional<AccountLabel> account_above;  // in the second layout
};
std::expected<FoundHeader, std::vector<std::size_t>> positions_header(csv::Reader& reader,
                                                                      std::string_view data) {
  auto header = csv::find_header(reader, kColumns, kRequired);
  if (header) return FoundHeader{.header = std::move(*header), .account_above = std::nullopt};
  reader = csv::Reader(data);
  auto under_lines = csv::find_header(reader, kColumns, kUnderAccountLines);
  if (!under_lines) return std::unexpected(std::move(header.error()));
  csv::Reader before(data);
  AccountLabel above;
  while (auto record = before.next()) {
    if (record->line >= under_lines->row.line) break;
    if (auto account = account_line(*record)) above = std::move(*account);
  }
  return FoundHeader{.header = std::move(*under_lines), .account_above = std::move(above)};
}

// The accepted rows of one file's content, and the others named.
PositionsFile rows_of(std::string_view data) {
  const std::string_view text = csv::strip_bom(data);
  csv::Reader reader(text);
  auto found = positions_header(reader, text);
  if (!found) {
    PositionsFile none;
    none.unread = no_header_reason(data, found.error());
    return none;
  }
  const csv::Header* header = &found->header;
  if (const auto field = first_non_utf8_field(header->row)) {
    throw CoreError::csv(
        fmt::format("{}: invalid UTF-8 in header field {}", position_of(header->row), *field));
  }
  const csv::HeaderMap& columns = header->map;
  const bool one_account_column = names_account_and_number(*header);
  // In the layout without an account column, the account of the line above.
  std::optional<AccountLabel> account_above = std::move(found->account_above);
  bool in_tail = false;
  std::uint64_t last_data_line = 0;

  PositionsFile file;
  file.has_cost = columns.names(kCostColumn);
  file.states_gain = columns.names(kGainColumn);
  const auto skip = [&](const csv::Record& record, std::string reason) {
    file.tally.skip({.file = {},
                     .line = record.line,
                     .row = identity_of(record, columns),
                     .reason = std::move(reason)});
  };
  while (std::optional<csv::Record> record = reader.next()) {
    if (account_above) {
      if (auto account = account_line(*record)) {
        account_above = std::move(*account);
        continue;
      }
      // Each account's rows under a header of their own.
      if (csv::map_header(record->fields, kColumns).names(1)) continue;
    }
    // A line of prose after a gap below the rows, split by its commas: the tail.
    in_tail = in_tail || (!file.rows.empty() &&
                          (record->line > last_data_line + 1 || record->fields.size() < 2));
    if (!csv::is_data(*record) || (in_tail && !holds_a_number(*record))) {
      if (!record->fields.empty() && !file.downloaded) {
        file.downloaded = download_stamp(record->fields.front());
      }
      continue;
    }
    last_data_line = record->last_line;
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
    row.line = record->line;
    const auto targets = fields_of(row);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      const auto at = columns.index[c];
      if (at && *at < record->fields.size()) *targets[c] = std::move(record->fields[*at]);
    }
    if (row.symbol.starts_with("---")) continue;  // a separator line
    if (is_total_label(row.symbol, true) ||
        (row.symbol.empty() && is_total_label(row.description, false)) ||
        is_total_label(row.account_name, false)) {
      continue;
    }
    if (one_account_column) {
      AccountLabel account = split_account_label(row.account_name);
      row.account_name = std::move(account.name);
      row.account_number = std::move(account.number);
    }
    if (account_above) {
      row.account_name = account_above->name;
      row.account_number = account_above->number;
    }
    // A fund the file lists without a symbol is known by its description.
    if (row.symbol.empty() && !row.description.empty() && parse_money_text(row.current_value)) {
      row.symbol = row.description;
    }
    if (is_pending_line(row.symbol)) row.symbol = kPendingActivitySymbol;
    const auto named = [&](std::string reason, std::optional<double> amount) {
      return csv::SkippedRow{
          .file = {},
          .line = row.line,
          .row = csv::row_identity({row.account_name, row.symbol, row.description}),
          .reason = std::move(reason),
          .amount = amount};
    };
    const auto value = value_of(row);
    if (row.symbol.empty() || row.account_name.empty() || !value) {
      const bool short_row = record->fields.size() < columns.width;
      const std::string why = (row.symbol.empty() || row.account_name.empty()) && short_row
                                  ? "fewer fields than the header"
                              : row.symbol.empty()       ? "no symbol"
                              : row.account_name.empty() ? "no account name"
                                                         : value.error();
      file.tally.skip(named(why, value ? std::optional(*value) : std::nullopt));
      continue;
    }
    if (no_value(row.current_value)) {
      file.tally.note(named("no value: the quantity times the last price", *value));
      row.current_value = text::format_f64(*value);
    }
    if (!file.has_cost) state_cost_by_gain(row, *value);
    if (const auto unread = unread_fields(row); !unread.empty()) {
      file.tally.note(named(fmt::format("{}", fmt::join(unread, "; ")), *value));
    }
    file.rows.push_back(std::move(row));
  }
  if (!file.rows.empty()) return file;
  if (columns.duplicate) {
    file.unread = fmt::format("column {} named twice", *columns.duplicate);
  } else if (file.tally.skipped() > 0) {
    file.unread = fmt::format("none of its rows could be read ({} skipped)", file.tally.skipped());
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
  return csv::has_header(text, kColumns, kRequired) ||
         csv::has_header(text, kColumns, kUnderAccountLines);
}

std::chrono::system_clock::time_point modification_time(const std::filesystem::path& path) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) throw CoreError::io_os(ec.value());
  return std::chrono::file_clock::to_sys(written);
}

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

// "Dec-17-2026" or a date as the histories write it.
std::optional<text::Date> download_date(std::string_view word) {
  const std::string lower = text::to_lower(word);
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (!lower.starts_with(kMonths[m]) || lower.size() < 5 || lower[3] != '-') continue;
    return text::parse_date(fmt::format("{}-{}-{}", lower.substr(lower.rfind('-') + 1), m + 1,
                                        lower.substr(4, lower.rfind('-') - 4)));
  }
  const auto us = csv::parse_us_date(word);
  return us ? text::parse_date(*us) : std::nullopt;
}

// Minutes after midnight of "6:12" with "p.m", "PM" or "a.m." after it.
std::optional<int> download_minutes(std::string_view clock, std::string_view half) {
  const std::size_t colon = clock.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto hours = text::parse_f64(clock.substr(0, colon));
  const auto minutes = text::parse_f64(clock.substr(colon + 1));
  if (!hours || !minutes || *hours < 0 || *hours > 23 || *minutes < 0 || *minutes > 59) {
    return std::nullopt;
  }
  int h = static_cast<int>(*hours);
  const std::string lower = text::to_lower(half);
  if (lower.starts_with('p') && h < 12) h += 12;
  if (lower.starts_with('a') && h == 12) h = 0;
  return h * 60 + static_cast<int>(*minutes);
}

// Eastern time's offset from UTC on a day: daylight time from the second Sunday
// of March to the first Sunday of November.
std::chrono::minutes eastern_offset(text::Date day) {
  using namespace std::chrono;
  const year y = day.year();
  const sys_days start = sys_days(year_month_weekday{y / March / Sunday[2]});
  const sys_days end = sys_days(year_month_weekday{y / November / Sunday[1]});
  const sys_days d = sys_days(day);
  return d >= start && d < end ? -hours(4) : -hours(5);
}

}  // namespace

std::optional<FileStamp> download_stamp(std::string_view line) {
  constexpr std::string_view kLead = "date downloaded";
  const std::string_view trimmed = text::trim(line);
  if (!text::to_lower(trimmed.substr(0, kLead.size())).starts_with(kLead)) return std::nullopt;
  std::vector<std::string_view> words;
  for (std::string_view rest = text::trim(trimmed.substr(kLead.size())); !rest.empty();) {
    const std::size_t space = rest.find(' ');
    words.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? "" : text::trim(rest.substr(space));
  }
  if (words.empty()) return std::nullopt;
  const std::optional<text::Date> date = download_date(words[0]);
  if (!date) return std::nullopt;
  const std::optional<int> minutes =
      words.size() > 1 ? download_minutes(words[1], words.size() > 2 ? words[2] : "")
                       : std::nullopt;
  const auto local = std::chrono::sys_days(*date) + std::chrono::minutes(minutes.value_or(0));
  return FileStamp{.date = text::format_date(*date), .time = local - eastern_offset(*date)};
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
    if (!file.has_cost && !file.states_gain) read.files_without_cost.push_back(file_name(path));
    FileStamp stamp = file.downloaded ? std::move(*file.downloaded) : [&] {
      const auto modified = modification_time(path);
      return FileStamp{.date = text::format_date(text::utc_date_of(modified)), .time = modified};
    }();
    read.files.push_back({.path = path,
                          .stamp = std::move(stamp),
                          .fingerprint = source_fingerprint(seen->first),
                          .rows = std::move(file.rows)});
  }
  if (read.files.empty()) {
    throw CoreError::nothing_read(fmt::format("no positions read from the chosen files: {}",
                                              fmt::join(read.files_skipped, "; ")));
  }
  return read;
}

}  // namespace zarn::csv_import
