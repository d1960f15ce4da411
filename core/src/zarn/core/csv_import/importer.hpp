#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::csv_import {

struct HoldingsImportSummary {
  // Only symbols whose value comes to more than zero count, as the portfolio
  // lists them; the pending-activity line is no holding.
  std::size_t symbols = 0;   // distinct symbols of the file set
  std::size_t holdings = 0;  // distinct (symbol, account) pairs of those symbols
  double total_value = 0;    // the account total, pending line included, as the snapshot stores it
  std::size_t rows_skipped = 0;            // rows of the files that could not be read
  std::vector<std::string> files_skipped;  // "name: why" for each file of no row
};

// The file's last-modification time. Throws CoreError::Io.
std::chrono::system_clock::time_point modification_time(const std::filesystem::path& path);

// Imports a set of positions exports in one transaction: symbols, the dated
// snapshot of the set and, unless the set is older than the last import, the
// holdings, market prices and the stored import date. The set is dated by the
// UTC date of the first file's modification time. Throws CoreError; on any
// failure inside the transaction the database is left as it was.
HoldingsImportSummary import_holdings(db::Connection& conn,
                                      std::span<const std::filesystem::path> paths);

}  // namespace zarn::csv_import
