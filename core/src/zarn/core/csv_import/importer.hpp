#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zarn/core/csv_import/row_outcomes.hpp"
#include "zarn/core/sqlite/connection.hpp"

namespace zarn::csv_import {

struct HoldingsImportSummary {
  // Only symbols whose value is anything but zero count, as the portfolio
  // lists them; the pending-activity line is no holding.
  std::size_t symbols = 0;   // distinct symbols of the file set
  std::size_t holdings = 0;  // distinct (symbol, account) pairs of those symbols
  double total_value = 0;    // the account total, pending line included, as the snapshot stores it
  std::string snapshot_date{};  // of the snapshot whose total this is: the newest imported
  csv::RowTally rows{};         // the files' data rows, kept or left out and named
  std::vector<std::string> files_skipped{};       // "name: why" for each file, or account, not read
  std::vector<std::string> files_without_cost{};  // whose gains are therefore unknown
  std::vector<std::string> accounts_removed{};    // held before, not in the files, so gone
};

// Imports a set of positions exports in one transaction: symbols, the dated
// snapshot of the set and, unless the set is older than the last import, the
// holdings, market prices and the stored import date. A file is dated by its
// own "Date downloaded" line, else by the UTC date of its modification time,
// and the set by its first file that gave rows; but when one account is in
// files of different dates, each date is imported on its own, oldest first,
// as if the files were imported one date at a time. Of several downloads of
// one account on one date only the latest is read, the others are named as
// replaced. Accounts are told apart by number where the files have one.
// Throws CoreError; on any failure inside the transaction the database is
// left as it was.
HoldingsImportSummary import_holdings(db::Connection& conn,
                                      std::span<const std::filesystem::path> paths);

}  // namespace zarn::csv_import
