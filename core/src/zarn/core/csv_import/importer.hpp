#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zarn/core/csv_import/row_outcomes.hpp"
#include "zarn/core/sqlite/connection.hpp"

namespace zarn::csv_import {

// A download of an account on a date whose rows another download of that
// date gives instead.
struct ReplacedDownload {
  std::string file;
  std::string account;
  std::string date;
  std::string by;            // the file that gives them
  bool same_moment = false;  // downloaded at the same moment: the tie rule chose
};

// An account of the import's snapshot that its files of that date do not
// hold, kept as an earlier download gave it.
struct KeptAccount {
  std::string account;
  std::string date;  // of the download that gives it
  std::string file;
};

struct HoldingsImportSummary {
  // Only symbols whose value is anything but zero count, as the portfolio
  // lists them; the pending-activity line is no holding.
  std::size_t symbols = 0;   // distinct symbols of the snapshot's date
  std::size_t holdings = 0;  // distinct (symbol, account) pairs of those symbols
  double total_value = 0;    // the account total, pending line included, as the snapshot stores it
  std::string snapshot_date{};  // of the snapshot whose total this is: the newest imported
  csv::RowTally rows{};         // the files' data rows, kept or left out and named
  std::vector<std::string> files_skipped{};       // "name: why" for each file not read
  std::vector<std::string> files_without_cost{};  // whose gains are therefore unknown
  std::vector<ReplacedDownload> replaced{};       // by this import, or this import's by others
  std::vector<KeptAccount> kept{};                // in the snapshot, not in the files
};

// Imports a set of positions exports in one transaction. Each file is a
// download, dated by its own "Date downloaded" line, else by the UTC date of
// its modification time, and kept; the snapshot of each date from the set's
// oldest on, and the holdings, market prices and stored import date of the
// newest date (unless older than the last import), are then made again from
// every kept download by the rule of downloads.hpp, so that the same files
// give the same portfolio in one call or one at a time in any order.
// Accounts are told apart by number where the files have one.
// Throws CoreError; on any failure inside the transaction the database is
// left as it was.
HoldingsImportSummary import_holdings(db::Connection& conn,
                                      std::span<const std::filesystem::path> paths);

}  // namespace zarn::csv_import
