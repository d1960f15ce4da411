#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "zarn/core/csv_import/transaction_parser.hpp"

namespace zarn::csv {

// One external cash movement of a history file.
struct ParsedCashFlow {
  std::string effective_date;
  std::string status;       // "posted" or "processing"
  std::string description;  // the Action text
  std::string account_id;
  std::string source_fingerprint;
  double amount = 0;  // signed as in the file
  bool is_withdrawal = false;
  bool is_posted = false;
};

// Paid out, received, or as the amount's sign says.
enum class CashDirection { Paid, Received, OfAmount };

// The direction an action text names, or nullopt for an action that moves no
// money in or out of the account.
std::optional<CashDirection> cash_direction(std::string_view action);

// Whether an action text names income, a fee or a tax: money earned or paid
// inside the account, neither a trade nor a flow.
bool is_income(std::string_view action);

// "posted" when the cash balance is a number, otherwise "processing".
std::string_view cash_flow_status(std::string_view cash_balance);

// The identifying text of an imported flow, hashed into its fingerprint.
std::string cash_flow_fingerprint_text(std::string_view account_id, std::string_view effective_date,
                                       std::string_view action, std::string_view description,
                                       double amount);

// The cash movement a row stands for, or why it stands for none. In a layout
// without a cash balance column (the all-accounts history, the 2026 one) the
// broker leaves the settlement date of every movement empty: such a movement
// is posted, dated by its run date.
std::expected<ParsedCashFlow, std::string> cash_flow_from_record(const TransactionRecord& record,
                                                                 std::string_view account_id,
                                                                 bool has_cash_balance = true);

}  // namespace zarn::csv
