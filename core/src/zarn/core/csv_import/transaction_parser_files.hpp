#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zarn/core/csv_import/cash_activity.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"

namespace zarn::csv {

// What one history file holds, trades and cash movements in row order.
struct HistoryFile {
  std::string account_id;
  std::vector<ParsedTransaction> trades;
  std::vector<ParsedCashFlow> cash_flows;
};

// Reads every file once, in the order given. The first file whose name has
// no account id or that cannot be read fails the whole call (CoreError::Io);
// rows that are neither trades nor cash movements are passed over.
std::vector<HistoryFile> parse_history_files(std::span<const std::filesystem::path> paths);

}  // namespace zarn::csv
