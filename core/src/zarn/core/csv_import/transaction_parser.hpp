#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
  double quantity = 0;  // signed as in the file: negative for a sale
  double price = 0;
  double amount = 0;
  double commission = 0;
  double fees = 0;
};

// The account id of a history file: the text after the last "_" of the file
// stem, a trailing copy number such as " (1)" ignored. Throws CoreError::Io.
std::string account_id_from_filename(const std::filesystem::path& path);

// "1/5/2024" -> "2024-01-05": only a day that exists, with a four-digit year.
// The error is CoreError::Io "Invalid date format", "Invalid month",
// "Invalid day" or, for a day no calendar holds, "Invalid date".
std::expected<std::string, CoreError> parse_us_date(std::string_view text);

// Calls `on_record` for every row of a history file's text that decodes:
// rows whose field count differs from the header's, and rows that are not
// valid UTF-8, are passed over without a word.
void read_history_records(std::string_view text,
                          const std::function<void(const TransactionRecord&)>& on_record);

// The trade a row stands for, or nullopt when the row is no trade.
std::optional<ParsedTransaction> trade_from_record(const TransactionRecord& record,
                                                   std::string_view account_id);

}  // namespace zarn::csv
