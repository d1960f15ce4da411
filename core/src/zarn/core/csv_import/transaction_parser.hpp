#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/csv_import/header.hpp"
#include "zarn/core/csv_import/row_outcomes.hpp"
#include "zarn/core/error.hpp"

namespace zarn::csv {

// One row of a broker history file, every field as text (trimmed), matched to
// the file's columns by header name; a column the file lacks reads as "".
struct TransactionRecord {
  std::string run_date;
  std::string action;
  std::string symbol;
  std::string description;
  std::string type;
  std::string price;
  std::string quantity;
  std::string commission;
  std::string fees;
  std::string accrued_interest;
  std::string amount;
  std::string cash_balance;
  std::string settlement_date;
  // The all-accounts history's own account of the row and its name. The 2021
  // layout has no Account Number column: its `Account` ends in the number.
  std::string account_number;
  std::string account;
};

// One trade of the history.
struct ParsedTransaction {
  std::string order_date;
  std::string settlement_date;
  std::string symbol;
  std::string description;
  std::string action_type;  // "BUY" or "SELL"
  std::string transaction_type;
  std::string account_id;
  std::optional<std::string> account_name;  // only a file that names its accounts has it
  double quantity = 0;                      // signed as in the file: negative for a sale
  double price = 0;
  double amount = 0;
  double commission = 0;
  double fees = 0;
  std::string unread{};  // the fields it could not read and what it took instead, if any
};

// The account id of a history file: the text after the last "_" of the file
// stem, a trailing copy number such as " (1)" ignored. Throws CoreError::Io.
std::string account_id_from_filename(const std::filesystem::path& path);

// "1/5/2024", "01-05-2024" and "1/5/24" -> "2024-01-05": only a day that
// exists, in the years a date argument takes; a two-digit year is one of
// 2000-2099. The error is CoreError::Io "Invalid date format", "Invalid
// month", "Invalid day", for a day no calendar holds "Invalid date", and for
// a year outside those taken "Invalid year".
std::expected<std::string, CoreError> parse_us_date(std::string_view text);

// What the header of a history text gave, and the rows passed over.
struct HistoryLayout {
  // Why no row could be decoded: no record names "Run Date" (the header), or
  // the header names a column twice.
  std::optional<std::string> header_problem;
  bool names_accounts = false;  // an "Account Number" or "Account" column gives each row's account
  bool has_cash_balance = false;
  // The columns that trades and cash movements are read from which the
  // header lacks ("no column Amount or Amount ($)"); empty when it has all.
  std::string missing_columns;
  // The data rows that could not be split into fields under the header:
  // fewer or more fields, not UTF-8, an unclosed quote.
  RowTally rows;
};

// Reads the rows of a history file's text. The header is the first record
// naming "Run Date" (names are matched trimmed, in any case, money columns
// with or without " ($)"); the lines before it are passed over, and so are
// the lines after it that are no data (see is_data). Rows with fewer or more
// fields than the header, rows that are not valid UTF-8 and a row that runs
// into an unclosed quote are named in the layout's tally and passed over.
class HistoryReader {
 public:
  // Reads up to the header; `text` must outlive the reader.
  explicit HistoryReader(std::string_view text);
  const HistoryLayout& layout() const { return layout_; }
  // Where the caller counts the rows it reads and names those it cannot use,
  // in line order with the reader's own.
  RowTally& rows() { return layout_.rows; }
  // The next row that decodes, or nullptr at the end. The record is reused.
  const TransactionRecord* next();
  // The line of the row that next() returned last.
  std::uint64_t line() const { return line_; }

 private:
  Reader reader_;
  std::optional<HeaderMap> columns_;
  HistoryLayout layout_;
  TransactionRecord record_;
  std::uint64_t line_ = 0;
};

// Calls `on_record` for every row that a HistoryReader decodes.
HistoryLayout read_history_records(std::string_view text,
                                   const std::function<void(const TransactionRecord&)>& on_record);

// Whether `text` holds a history file's header.
bool is_history_text(std::string_view text);

// Whether a row means to be a trade (a symbol and a quantity other than
// zero), so that a failure to read it counts as a skipped row.
bool looks_like_trade(const TransactionRecord& record);

// What identifies a history row: its account where the file names one per
// row, its date, action and symbol.
std::string history_row_identity(const TransactionRecord& record);

enum class TradeSide { Buy, Sell };

// The side an action text names ("YOU BOUGHT", "YOU SOLD"), if it names one.
std::optional<TradeSide> side_named(std::string_view action);

// Whether an action text names the reinvestment of a dividend.
bool is_reinvestment(std::string_view action);

// "the date '13/45/2024' is not a calendar date", or "the date '1/1/0001' is
// outside the years 1900 to 2100"
std::string not_a_date(std::string_view text);

// The trade a row stands for, or why it stands for none.
std::expected<ParsedTransaction, std::string> trade_from_record(const TransactionRecord& record,
                                                                std::string_view account_id);

}  // namespace zarn::csv
