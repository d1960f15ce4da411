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
  std::size_t rows_skipped = 0;       // rows that could not be read
  std::optional<std::string> unread;  // why none was read
};

// What the file set gave: the rows of every file, file after file.
struct PositionsRead {
  std::vector<PositionRecord> rows;
  std::size_t rows_skipped = 0;
  std::vector<std::string> files_skipped;  // "name: why" for each file of no row
};

// One file's rows. The header is the first record that names "Account Name"
// and "Symbol" (trimmed, any case); the lines before it are passed over.
// Rows that cannot be read or decoded, and rows with more fields than the
// header that realign_long_row cannot put back under their columns, are
// reported on standard error ("Warning: ...") and counted; short rows and
// rows without symbol or account are passed over silently.
// Throws CoreError::Io (open) or CoreError::Csv (header, an endless line).
PositionsFile read_positions_file(const std::filesystem::path& path);
// Every file's rows, file after file; a file whose content equals an earlier
// one's is read once. The first failing file ends the read.
// Throws CoreError::MissingCsvFiles when no path is given or no row accepted,
// naming each file and why it gave none.
PositionsRead read_positions_files(std::span<const std::filesystem::path> paths);

// Whether `text` holds a positions export's header.
bool is_positions_text(std::string_view text);

}  // namespace zarn::csv_import
