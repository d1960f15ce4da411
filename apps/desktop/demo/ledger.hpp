#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "market.hpp"
#include "zarn/core/text/dates.hpp"

// Plays the demo plan through the demo market: the broker's records that the
// demo user would download, as plain values before they are written as files.
namespace zarn::demo {

struct HistoryRow {
  text::Date run_date;
  std::string action;
  std::string symbol;  // empty for a cash movement
  std::string description;
  double price = 0;
  double quantity = 0;
  double amount = 0;
  std::optional<double> cash_balance;  // none while the movement is still processing
  text::Date settlement_date;
};

struct PositionRow {
  std::string account_id;
  std::string account_name;
  std::string symbol;
  std::string description;
  double quantity = 0;  // dollars for the money-market position
  double last_price = 0;
  double cost_basis = 0;
  bool cash = false;
};

struct PositionsExport {
  text::Date date;
  std::vector<PositionRow> rows;
};

struct Ledger {
  std::map<std::string, std::vector<HistoryRow>, std::less<>> history;  // by account id
  std::vector<PositionsExport> exports;  // one per export day, oldest first
};

Ledger run_ledger(const Market& market);

}  // namespace zarn::demo
