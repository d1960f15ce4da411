#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zarn/core/csv_import/cash_activity.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"

namespace zarn::csv {

// What one history file holds, trades and cash movements in row order.
struct HistoryFile {
  std::string name;                   // the file's name, as answers name it
  std::vector<std::string> accounts;  // the file name's account, or those its rows name
  std::vector<ParsedTransaction> trades;
  std::vector<ParsedCashFlow> cash_flows;
  // Its data rows: read (trades, movements and the rows that are neither,
  // such as dividends), or skipped and named.
  RowTally rows;
  std::optional<std::string> unread;  // why it gave neither trades nor movements
};

// Reads every file once, in the order given. A file with an "Account Number"
// column takes each row's account from it; any other file takes its account
// from its name. The first file that cannot be read, or whose account must
// come from a name that has none, fails the whole call (CoreError::Io); so
// does a set of which no file gives a trade or a cash movement
// (CoreError::MissingCsvFiles naming each file and why). Rows that are
// neither trades nor cash movements are read and passed over.
std::vector<HistoryFile> parse_history_files(std::span<const std::filesystem::path> paths);

}  // namespace zarn::csv
