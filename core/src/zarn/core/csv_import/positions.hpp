#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarn/core/csv_import/row_outcomes.hpp"
#include "zarn/core/text/numbers.hpp"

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
  std::string account_number;  // empty where the file has none
  std::uint64_t line = 0;      // where it is in its file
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

// The money and percent readers of every broker file.
using text::parse_money_text;
using text::parse_percent_text;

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

// When a file was downloaded: its own "Date downloaded" line, else its
// modification time. The date names the snapshot; the time orders downloads.
struct FileStamp {
  std::string date;  // "YYYY-MM-DD"
  std::chrono::system_clock::time_point time;
};

// What one positions file gave.
struct PositionsFile {
  std::vector<PositionRecord> rows;     // accepted, in file order
  csv::RowTally tally;                  // the rows left out, named; the importer keeps the others
  bool has_cost = true;                 // whether its header names a cost column
  bool states_gain = false;             // whether it names the gain in dollars
  std::optional<FileStamp> downloaded;  // its "Date downloaded" line, where it has a readable one
  std::optional<std::string> unread;    // why none was read
};

// The rows of one file of a set.
struct PositionsOfFile {
  std::filesystem::path path;
  FileStamp stamp;
  std::string fingerprint;  // of its bytes, as 16 hex digits
  std::vector<PositionRecord> rows;
};

// What the file set gave: the rows of every file that gave some, in order.
struct PositionsRead {
  std::vector<PositionsOfFile> files;
  csv::RowTally tally;
  std::vector<std::string> files_skipped;       // "name: why" for each file of no row
  std::vector<std::string> files_without_cost;  // names of files whose gains are unknown
};

// The "Date downloaded" line of a positions export: "Date downloaded
// Dec-17-2026 6:12 p.m ET" or "Date downloaded 03/05/2024 7:30 PM ET", a time
// of the broker's Eastern time; nothing for any other text.
std::optional<FileStamp> download_stamp(std::string_view line);

// One file's rows. The header is the first record that names "Account Name"
// (or "Account Name/Number", whose last word is the number) and "Symbol"
// (trimmed, any case); the lines before it are passed over, and so are the
// lines after it that are no data (see csv::is_data). Every data row is
// either accepted or skipped with its line and reason: a row that is not
// UTF-8, runs into an unclosed quote, has more fields than the header that
// realign_long_row cannot put back, lacks a symbol or an account, or has
// neither a value nor a quantity and price to make one of. Other fields that
// do not read are unknown, and the row is noted. A row shorter than the
// header is read with the missing fields empty. The broker's pending line is
// given the symbol kPendingActivitySymbol whatever its case. Throws
// CoreError::Io (open) or CoreError::Csv (header, an endless line).
PositionsFile read_positions_file(const std::filesystem::path& path);
// Every file's rows, file after file, each stamped by its own download line or
// else its modification time; a file whose content equals an earlier one's is
// read once. The first failing file ends the read.
// Throws CoreError::MissingCsvFiles when no path is given or no row accepted,
// naming each file and why it gave none.
PositionsRead read_positions_files(std::span<const std::filesystem::path> paths);

// The file's last-modification time. Throws CoreError::Io.
std::chrono::system_clock::time_point modification_time(const std::filesystem::path& path);

// Whether `text` holds a positions export's header.
bool is_positions_text(std::string_view text);

}  // namespace zarn::csv_import
