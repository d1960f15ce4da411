#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::csv_import {

// One row of the broker's positions export, every field as text (trimmed).
struct PositionRecord {
  std::string account_name;
  std::string symbol;
  std::string description;
  std::string quantity;
  std::string current_value;
  std::string cost_basis_total;
  std::string last_price;
  std::string total_gain_loss_dollar;
  std::string total_gain_loss_percent;
};

// The fold of every row of one (symbol, account) pair.
struct PositionTotals {
  std::optional<double> cost_basis;
  std::optional<double> current_value;
  std::optional<double> last_price;
  std::optional<double> gain_loss_dollars;
  std::optional<double> gain_loss_percent;
  double quantity = 0;
};

// Keyed by (symbol, account); the map's order makes every walk repeatable.
using PositionKey = std::pair<std::string, std::string>;
using PositionMap = std::map<PositionKey, PositionTotals>;

// "$1,234.56" -> 1234.56; empty or unreadable (e.g. "($5.00)") -> absent.
std::optional<double> parse_money_text(std::string_view text);
// "+12.5%" -> 12.5, "4.1 %" -> 4.1; empty or unreadable -> absent.
std::optional<double> parse_percent_text(std::string_view text);

// Adds one row to the totals of its pair; a symbol ending in "**" is cash,
// counted in dollars at a price of 1.
void accumulate_position(PositionTotals& totals, const PositionRecord& row);

// The accepted rows of one file, in file order. Rows that cannot be read or
// decoded are reported on standard error ("Warning: ...") and skipped; short
// rows and rows without symbol or account are skipped silently.
// Throws CoreError::Io (open) or CoreError::Csv (header).
std::vector<PositionRecord> read_positions_file(const std::filesystem::path& path);
// Every file's rows, file after file; a file whose content equals an earlier
// one's is read once. The first failing file ends the read.
// Throws CoreError::MissingCsvFiles when no path is given or no row accepted.
std::vector<PositionRecord> read_positions_files(std::span<const std::filesystem::path> paths);

}  // namespace zarn::csv_import
