#include "zarn/core/csv_import/transaction_parser.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv {

namespace {

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto len = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  while (i < len) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(p, i, len, c);
    if (c < 0) return false;
  }
  return true;
}

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_ascii_alnum(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The final component of a path written with "/" separators, as a file name:
// "." components and empty ones are passed over, ".." is no file name.
std::optional<std::string_view> file_name_of(std::string_view path) {
  std::optional<std::string_view> last;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") last = part;
    start = end + 1;
  }
  if (!last || *last == "..") return std::nullopt;
  return last;
}

// The name without its last extension; a name whose only "." leads is its own stem.
std::string_view stem_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// Drops an exported copy's " (N)" suffix; any other ending is kept as it is.
std::string_view without_copy_suffix(std::string_view stem) {
  const std::string_view trimmed = text::trim(stem);
  if (!trimmed.ends_with(')')) return stem;
  const std::string_view inner = trimmed.substr(0, trimmed.size() - 1);
  const std::size_t open = inner.rfind(" (");
  if (open == std::string_view::npos) return stem;
  const std::string_view digits = inner.substr(open + 2);
  if (digits.empty() || !std::ranges::all_of(digits, is_ascii_digit)) return stem;
  return trimmed.substr(0, open);
}

std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || !std::ranges::all_of(s, is_ascii_digit)) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

using Field = std::string TransactionRecord::*;

enum Col : std::size_t {
  kRunDate,
  kAction,
  kSymbol,
  kDescription,
  kType,
  kPrice,
  kQuantity,
  kCommission,
  kFees,
  kAccruedInterest,
  kAmount,
  kCashBalance,
  kSettlementDate,
  kAccountNumber,
  kAccount,
};

constexpr std::array<Column, 15> kColumns{{
    {.name = "Run Date"},
    {.name = "Action"},
    {.name = "Symbol"},
    {.name = "Description", .alias = "Security Description"},
    {.name = "Type", .alias = "Security Type"},
    {.name = "Price", .money = true},
    {.name = "Quantity"},
    {.name = "Commission", .money = true},
    {.name = "Fees", .money = true},
    {.name = "Accrued Interest", .money = true},
    {.name = "Amount", .money = true},
    {.name = "Cash Balance", .money = true},
    {.name = "Settlement Date"},
    {.name = "Account Number"},
    {.name = "Account"},
}};

constexpr std::array<Field, 15> kFields{
    &TransactionRecord::run_date,
    &TransactionRecord::action,
    &TransactionRecord::symbol,
    &TransactionRecord::description,
    &TransactionRecord::type,
    &TransactionRecord::price,
    &TransactionRecord::quantity,
    &TransactionRecord::commission,
    &TransactionRecord::fees,
    &TransactionRecord::accrued_interest,
    &TransactionRecord::amount,
    &TransactionRecord::cash_balance,
    &TransactionRecord::settlement_date,
    &TransactionRecord::account_number,
    &TransactionRecord::account,
};

constexpr std::array<std::size_t, 1> kRequired{kRunDate};
// What trades and cash movements are read from, besides the run date.
constexpr std::array<std::size_t, 6> kRead{kAction, kSymbol, kQuantity,
                                           kPrice,  kAmount, kSettlementDate};

}  // namespace

std::string account_id_from_filename(const std::filesystem::path& path) {
  const std::optional<std::string_view> name = file_name_of(path.native());
  if (!name || !valid_utf8(*name)) throw CoreError::io("Invalid filename format");
  const std::string_view stem = stem_of(*name);
  const std::string_view base = without_copy_suffix(stem);
  const std::size_t underscore = base.rfind('_');
  const std::string_view candidate =
      text::trim(underscore == std::string_view::npos ? base : base.substr(underscore + 1));
  if (candidate.empty() || !std::ranges::all_of(candidate, is_ascii_alnum)) {
    throw CoreError::io(fmt::format(
        "Filename '{}' does not match expected pattern 'History_for_Account_<id>.csv'", stem));
  }
  return std::string(candidate);
}

namespace {

// The calendar day a month/day/year text names, whatever its year.
std::expected<text::Date, CoreError> us_calendar_date(std::string_view text) {
  const std::string_view t = text::trim(text);
  // Brokers write 1/5/2024, 01-05-2024 and 1/5/24: one separator throughout.
  const std::size_t first = t.find_first_of("/-");
  const char separator = first == std::string_view::npos ? '/' : t[first];
  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = t.find(separator, start);
    const std::size_t end = at == std::string_view::npos ? t.size() : at;
    if (count == parts.size()) return std::unexpected(CoreError::io("Invalid date format"));
    parts[count++] = t.substr(start, end - start);
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (count != parts.size()) return std::unexpected(CoreError::io("Invalid date format"));
  const auto month = parse_u32(parts[0]);
  if (!month) return std::unexpected(CoreError::io("Invalid month"));
  const auto day = parse_u32(parts[1]);
  if (!day) return std::unexpected(CoreError::io("Invalid day"));
  // A two-digit year is of this century: no broker file is dated before 2000.
  const std::string year =
      parts[2].size() == 2 ? "20" + std::string(parts[2]) : std::string(parts[2]);
  // Stored dates are read back and compared as "%Y-%m-%d" texts, so 2/30/2026
  // or 12/31/024 must not get that far.
  const auto date = text::parse_date(fmt::format("{}-{}-{}", year, *month, *day));
  if (!date) return std::unexpected(CoreError::io("Invalid date"));
  return *date;
}

}  // namespace

std::expected<std::string, CoreError> parse_us_date(std::string_view text) {
  const auto date = us_calendar_date(text);
  if (!date) return std::unexpected(date.error());
  // What no stored date and no date argument may name: 1/1/0001 is a typing slip.
  if (!text::in_years_taken(*date)) return std::unexpected(CoreError::io("Invalid year"));
  return text::format_date(*date);
}

HistoryReader::HistoryReader(std::string_view text) : reader_(strip_bom(text)) {
  auto header = find_header(reader_, kColumns, kRequired);
  if (!header) {
    layout_.header_problem = csv_import::is_positions_text(text)
                                 ? "a positions export, to be imported under Import Latest CSVs"
                                 : missing_columns_text(kColumns, header.error());
    return;
  }
  if (header->map.duplicate) {
    layout_.header_problem = fmt::format("column {} named twice", *header->map.duplicate);
    return;
  }
  columns_ = std::move(header->map);
  layout_.names_accounts = columns_->names(kAccountNumber) || columns_->names(kAccount);
  layout_.has_cash_balance = columns_->names(kCashBalance);
  std::vector<std::size_t> missing;
  for (const std::size_t c : kRead) {
    if (!columns_->names(c)) missing.push_back(c);
  }
  if (!missing.empty()) layout_.missing_columns = missing_columns_text(kColumns, missing);
}

namespace {

// A word of six or more letters and digits, one a digit at least: "X00000000".
bool looks_like_account_number(std::string_view word) {
  return word.size() >= 6 && std::ranges::all_of(word, is_ascii_alnum) &&
         std::ranges::any_of(word, is_ascii_digit);
}

// "MY TACTICAL (taxable) X00000000": the number is the last word, the rest the
// name; without such a word the row names no account number.
void split_account(TransactionRecord& record) {
  const std::string_view account = record.account;
  const std::size_t space = account.find_last_of(' ');
  const std::string_view last =
      space == std::string_view::npos ? account : account.substr(space + 1);
  if (!looks_like_account_number(last)) {
    record.account_number.clear();
    return;
  }
  record.account_number = last;
  record.account = text::trim(account.substr(0, account.size() - last.size()));
}

}  // namespace

namespace {

// The broker's notes below its rows: one cell of text among empty ones, or a
// line of prose that its commas cut into fields, shorter than a row and not
// starting with a date.
bool is_note(const Record& row, std::size_t width) {
  const auto filled = std::ranges::count_if(
      row.fields, [](const std::string& f) { return !text::trim(f).empty(); });
  if (filled <= 1) return true;
  const std::string_view first = text::trim(row.fields.front());
  return row.fields.size() < width && !(first.empty() || is_ascii_digit(first.front()));
}

}  // namespace

const TransactionRecord* HistoryReader::next() {
  if (!columns_) return nullptr;
  while (std::optional<Record> row = reader_.next()) {
    if (!is_data(*row) || is_note(*row, columns_->width)) continue;
    const auto skip = [&](std::string reason, std::optional<double> amount = std::nullopt) {
      const auto field = [&](std::size_t c) -> std::string_view {
        const auto at = columns_->index[c];
        return at && *at < row->fields.size() ? std::string_view(row->fields[*at]) : "";
      };
      layout_.rows.skip({.file = {},
                         .line = row->line,
                         .row = row_identity({field(kRunDate), field(kAction), field(kSymbol)}),
                         .reason = std::move(reason),
                         .amount = amount});
    };
    if (auto why = stray_quote(row->unclosed_quote, row->line, row->last_line)) {
      skip(std::move(*why));
      continue;
    }
    if (!std::ranges::all_of(row->fields, valid_utf8)) {
      skip("a field that is not UTF-8 text");
      continue;
    }
    if (row->fields.size() < columns_->width) {
      // A row cut short still has what it holds where the header says.
      const auto at = columns_->index[kAmount];
      skip("fewer fields than the header", at && *at < row->fields.size()
                                               ? text::parse_money_text(row->fields[*at])
                                               : std::nullopt);
      continue;
    }
    if (row->fields.size() > columns_->width) {
      skip(fmt::format("{} fields, but the header has {}", row->fields.size(), columns_->width));
      continue;
    }
    // Mapped fields are overwritten on every row; the others stay empty.
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (const auto at = columns_->index[c]) record_.*kFields[c] = text::trim(row->fields[*at]);
    }
    if (!columns_->names(kAccountNumber) && columns_->names(kAccount)) split_account(record_);
    line_ = row->line;
    return &record_;
  }
  return nullptr;
}

HistoryLayout read_history_records(std::string_view text,
                                   const std::function<void(const TransactionRecord&)>& on_record) {
  HistoryReader reader(text);
  while (const TransactionRecord* record = reader.next()) on_record(*record);
  return reader.layout();
}

bool is_history_text(std::string_view text) {
  return has_header(text, kColumns, kRequired);
}

bool looks_like_trade(const TransactionRecord& record) {
  if (record.symbol.empty() || record.quantity.empty()) return false;
  const std::optional<double> quantity = text::parse_plain_text(record.quantity);
  return !quantity || *quantity != 0;
}

std::string history_row_identity(const TransactionRecord& record) {
  return row_identity({record.account_number, record.run_date, record.action, record.symbol});
}

std::optional<TradeSide> side_named(std::string_view action) {
  const std::string upper = text::to_upper(action);
  const bool bought = upper.find("BOUGHT") != std::string::npos;
  const bool sold = upper.find("SOLD") != std::string::npos;
  if (bought == sold) return std::nullopt;
  return bought ? TradeSide::Buy : TradeSide::Sell;
}

bool is_reinvestment(std::string_view action) {
  return text::to_upper(action).find("REINVEST") != std::string::npos;
}

std::string not_a_date(std::string_view text) {
  if (us_calendar_date(text)) {
    return fmt::format("the date '{}' is outside the years {} to {}", text::trim(text),
                       text::kFirstYear, text::kLastYear);
  }
  return fmt::format("the date '{}' is not a calendar date", text::trim(text));
}

std::expected<ParsedTransaction, std::string> trade_from_record(const TransactionRecord& record,
                                                                std::string_view account_id) {
  if (record.symbol.empty()) return std::unexpected("not a trade");
  if (record.quantity.empty()) return std::unexpected("no quantity");
  auto order_date = parse_us_date(record.run_date);
  if (!order_date) return std::unexpected(not_a_date(record.run_date));
  // The broker writes a reinvestment with its date of run only; its shares are
  // bought with the dividend the same account already holds. Any other trade
  // without a settlement date (an option, a retirement account's purchase)
  // settles on the day it ran.
  const bool unsettled = text::trim(record.settlement_date).empty();
  if (unsettled && is_reinvestment(record.action)) {
    return std::unexpected("a reinvestment of a dividend, which is not read as a trade");
  }
  auto settlement_date = unsettled ? order_date : parse_us_date(record.settlement_date);
  if (!settlement_date) return std::unexpected(not_a_date(record.settlement_date));
  std::optional<double> quantity = text::parse_plain_text(record.quantity);
  if (!quantity) return std::unexpected(not_a_number(record.quantity));
  if (*quantity == 0) return std::unexpected("no quantity");
  std::vector<std::string> unread;
  // Some exports write a sale's quantity without its sign: "YOU SOLD" 10 is a
  // sale of 10 shares, stored with the sign every other sale has.
  if (side_named(record.action) == TradeSide::Sell && *quantity > 0) {
    *quantity = -*quantity;
    unread.push_back(fmt::format("a sale written with the quantity {}, stored as a sale of {}",
                                 record.quantity, *quantity));
  }
  // A trade stands on its quantity and its price or amount; an unreadable
  // commission or fee only reads as none, and the row says so.
  const std::optional<double> price = text::parse_money_text(record.price);
  const std::optional<double> amount = text::parse_money_text(record.amount);
  if (!price && !amount) {
    return std::unexpected(record.price.empty() && record.amount.empty()
                               ? std::string("no price and no amount")
                               : not_a_number(record.price.empty() ? record.amount : record.price));
  }
  const auto read_or_zero = [&](std::string_view name, std::string_view field) {
    if (field.empty()) return 0.0;
    if (const auto value = text::parse_money_text(field)) return *value;
    unread.push_back(fmt::format("the {} '{}' is not a number, read as 0", name, field));
    return 0.0;
  };
  if (!price && !record.price.empty()) {
    unread.push_back(
        fmt::format("the price '{}' is not a number, read from the amount", record.price));
  }
  if (!amount && !record.amount.empty()) {
    unread.push_back(
        fmt::format("the amount '{}' is not a number, read from the price", record.amount));
  }
  ParsedTransaction trade{
      .order_date = std::move(*order_date),
      .settlement_date = std::move(*settlement_date),
      .symbol = text::to_upper(text::trim(record.symbol)),
      .description = std::string(text::trim(record.description)),
      .action_type = *quantity > 0 ? "BUY" : "SELL",
      .transaction_type = std::string(text::trim(record.type)),
      .account_id = std::string(account_id),
      .account_name = std::nullopt,
      .quantity = *quantity,
      // The amount is what the trade moved: paid for a purchase, received for a sale.
      .price = price ? *price : std::abs(*amount / *quantity),
      .amount = amount                  ? *amount
                : record.amount.empty() ? 0.0
                                        : -*quantity * *price,
      .commission = read_or_zero("commission", record.commission),
      .fees = read_or_zero("fees", record.fees),
      .unread = {},
  };
  trade.unread = fmt::format("{}", fmt::join(unread, "; "));
  return trade;
}

}  // namespace zarn::csv
