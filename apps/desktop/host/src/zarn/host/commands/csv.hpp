#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zarn/core/csv_import/importer.hpp"
#include "zarn/host/commands/skipped_rows.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::csv_import {

constexpr auto fields(host::json::Of<ReplacedDownload>) {
  namespace json = host::json;
  return std::tuple{
      json::field("file", &ReplacedDownload::file),
      json::field("account", &ReplacedDownload::account),
      json::field("date", &ReplacedDownload::date),
      json::field("by", &ReplacedDownload::by),
      json::field("same_moment", &ReplacedDownload::same_moment),
  };
}

constexpr auto fields(host::json::Of<KeptAccount>) {
  namespace json = host::json;
  return std::tuple{
      json::field("account", &KeptAccount::account),
      json::field("date", &KeptAccount::date),
      json::field("file", &KeptAccount::file),
  };
}

}  // namespace zarn::csv_import

namespace zarn::host::commands {

struct HoldingsImportResult {
  std::size_t symbols = 0;
  std::size_t holdings = 0;
  double total_value = 0;
  bool snapshot_created = true;
  std::optional<std::string> snapshot_date;
  std::size_t rows_read = 0;
  std::size_t rows_skipped = 0;                 // data rows left out
  std::vector<csv::SkippedRow> skipped_rows;    // the first of them, each with its reason
  double amount_read = 0;                       // the money of every row read
  double amount_skipped = 0;                    // the money of every row left out
  std::vector<csv::SkippedRow> rows_noted;      // kept, with a field read as unknown
  std::vector<std::string> files_skipped;       // "name: why" for each file not read
  std::vector<std::string> files_without_cost;  // whose gains are unknown
  std::vector<csv_import::ReplacedDownload> downloads_replaced;  // an account's rows of a date
  std::vector<csv_import::KeptAccount> accounts_kept;  // in the snapshot, not in the files
};

// Imports positions exports into the user database and marks the import step
// of onboarding done, both under one lock of the user connection.
// `now` stamps the onboarding's last import.
HoldingsImportResult import_fidelity_csvs(
    ConnectionManager& mgr, const std::vector<std::string>& csv_paths,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

constexpr auto fields(json::Of<HoldingsImportResult>) {
  using H = HoldingsImportResult;
  return std::tuple{
      json::field("symbols", &H::symbols),
      json::field("holdings", &H::holdings),
      json::field("total_value", &H::total_value),
      json::field("snapshot_created", &H::snapshot_created),
      json::field("snapshot_date", &H::snapshot_date),
      json::field("rows_read", &H::rows_read),
      json::field("rows_skipped", &H::rows_skipped),
      json::field("skipped_rows", &H::skipped_rows),
      json::field("amount_read", &H::amount_read),
      json::field("amount_skipped", &H::amount_skipped),
      json::field("rows_noted", &H::rows_noted),
      json::field("files_skipped", &H::files_skipped),
      json::field("files_without_cost", &H::files_without_cost),
      json::field("downloads_replaced", &H::downloads_replaced),
      json::field("accounts_kept", &H::accounts_kept),
  };
}

void register_csv_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
