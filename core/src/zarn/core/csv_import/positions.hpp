#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarn/core/csv_import/skipped_rows.hpp"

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

// A row with more fields than its header put back under its columns, where
// only one reading is possible; else nothing. Two causes are known: blank
// fields after the last column (the export ends every row with a comma), and
// money values whose thousands separator was not quoted ("$7,306.74" read as
// "$7" and "306.74"), joined again only when every place that could be such a
// cut is one. The joined text is the file's own ("$7,306.74").
std::optional<std::vector<std::string>> realign_long_row(const std::vector<std::string>& fields,
                                                         std::size_t width);

// What one positions file gave.
struct PositionsFile {
  std::vector<PositionRecord> rows;   // accepted, in file order
  csv::RowTally tally;                // its data rows, read or skipped and named
  bool has_cost = true;               // whether its header names a cost column
  std::optional<std::string> unread;  // why none was read
};

// The rows of one file of a set.
struct PositionsOfFile {
  std::filesystem::path path;
  std::vector<PositionRecord> rows;
};

// What the file set gave: the rows of every file that gave some, in order.
struct PositionsRead {
  std::vector<PositionsOfFile> files;
  csv::RowTally tally;
  std::vector<std::string> files_skipped;       // "name: why" for each file of no row
  std::vector<std::string> files_without_cost;  // names of files whose header has no cost
};

// One file's rows. The header is the first record that names "Account Name"
// and "Symbol" (trimmed, any case); the lines before it are passed over, and
// so are the lines after it that are no data (see csv::is_data). Every data
// row is either accepted or skipped with its line and reason: a row that is
// not UTF-8, runs into an unclosed quote, has more fields than the header
// that realign_long_row cannot put back, lacks a symbol or an account, or
// holds a value that is no number. A row shorter than the header is read
// with the missing fields empty when it has an account and a symbol. The
// broker's pending line is given the symbol kPendingActivitySymbol whatever
// its case. Throws CoreError::Io (open) or CoreError::Csv (header, an endless line).
PositionsFile read_positions_file(const std::filesystem::path& path);
// Every file's rows, file after file; a file whose content equals an earlier
// one's is read once. The first failing file ends the read.
// Throws CoreError::MissingCsvFiles when no path is given or no row accepted,
// naming each file and why it gave none.
PositionsRead read_positions_files(std::span<const std::filesystem::path> paths);

// Whether `text` holds a positions export's header.
bool is_positions_text(std::string_view text);

}  // namespace zarn::csv_import
