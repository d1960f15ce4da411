#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zarn/core/text/dates.hpp"

// The files a user downloads from the broker, written the way the broker
// writes them: the monthly positions export and each account's history.
namespace zarn::testing {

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

struct HistoryRow {
  text::Date run_date;
  std::string action;
  std::string symbol{};  // empty for a cash movement
  std::string description;
  double price = 0;
  double quantity = 0;
  double amount = 0;
  std::optional<double> cash_balance{};  // none while the movement is still processing
  text::Date settlement_date;
};

// One line of a CSV file, a field quoted when it holds a separator or a quote.
std::string csv_line(std::initializer_list<std::string_view> fields);

// Writes the positions export of `day` into `dir` under the broker's name for
// it, modified at `saved_at` (the import dates an export by its file time),
// and returns its path.
std::filesystem::path write_positions_file(const std::filesystem::path& dir, text::Date day,
                                           std::span<const PositionRow> rows,
                                           std::chrono::system_clock::time_point saved_at);

// Writes the history of `account_id` into `dir` under the broker's name for
// it, and returns its path.
std::filesystem::path write_history_file(const std::filesystem::path& dir,
                                         std::string_view account_id,
                                         std::span<const HistoryRow> rows);

}  // namespace zarn::testing
