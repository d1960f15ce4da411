#include "zarn/core/csv_import/transaction_parser_files.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <set>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/io/input_file.hpp"

namespace zarn::csv {

namespace {

// What the file name of the history of every account gives as its account.
constexpr std::string_view kAllAccountsName = "History";

// Why a file whose header was read gave nothing.
std::string unread_reason(const HistoryLayout& layout, std::size_t rows_skipped) {
  if (!layout.missing_columns.empty()) {
    return "no trades or cash movements: " + layout.missing_columns;
  }
  if (rows_skipped > 0) {
    return fmt::format("none of its rows could be read ({} skipped)", rows_skipped);
  }
  return "no trades or cash movements";
}

struct ReadFile {
  HistoryFile file;
  bool has_header = false;
};

ReadFile parse_history_file(const std::filesystem::path& path) {
  io::refuse_nul(path);  // before the name is read, so name and file agree
  HistoryFile file;
  file.name = path.filename().string();
  const std::string text = read_csv_file(path);
  HistoryReader reader(text);
  if (reader.layout().header_problem) {
    file.unread = reader.layout().header_problem;
    return {.file = std::move(file), .has_header = false};
  }
  // The all-accounts history names each row's account; a file of one
  // account is named after it, and keeps the ids and fingerprints it always had.
  const bool names_accounts = reader.layout().names_accounts;
  if (!names_accounts) {
    std::string account = account_id_from_filename(path);
    // "Accounts_History.csv" is named for every account, not for one called
    // "History": without its account column no row's account is known.
    if (account == kAllAccountsName) {
      file.unread = "no column Account Number, which a history of every account needs";
      return {.file = std::move(file), .has_header = true};
    }
    file.accounts.push_back(std::move(account));
  }
  std::set<std::string> row_accounts;
  RowTally& rows = reader.rows();
  const auto skip = [&](const TransactionRecord& record, std::string reason) {
    rows.skip({.file = {},
               .line = reader.line(),
               .row = history_row_identity(record),
               .reason = std::move(reason)});
  };
  // No reservation by line count: the lists grow by what is kept, so a file
  // of blank lines claims no memory for trades it does not hold.
  while (const TransactionRecord* record = reader.next()) {
    const bool trade_like = looks_like_trade(*record);
    const bool flow_like = !trade_like && record->symbol.empty() && cash_direction(record->action);
    if (!trade_like && !flow_like) {
      ++rows.read;  // a dividend, interest, a fee: known, and no trade or movement
      continue;
    }
    const std::string_view account =
        names_accounts ? std::string_view(record->account_number) : file.accounts.front();
    if (account.empty()) {
      skip(*record, "no account number");
      continue;
    }
    if (trade_like) {
      auto trade = trade_from_record(*record, account);
      if (!trade) {
        skip(*record, std::move(trade.error()));
        continue;
      }
      if (names_accounts && !record->account.empty()) trade->account_name = record->account;
      file.trades.push_back(std::move(*trade));
    } else {
      auto flow = cash_flow_from_record(*record, account, reader.layout().has_cash_balance);
      if (!flow) {
        skip(*record, std::move(flow.error()));
        continue;
      }
      file.cash_flows.push_back(std::move(*flow));
    }
    ++rows.read;
    if (names_accounts) row_accounts.emplace(account);
  }
  if (names_accounts) file.accounts.assign(row_accounts.begin(), row_accounts.end());
  file.rows.add(rows, file.name);
  if (file.trades.empty() && file.cash_flows.empty()) {
    file.unread = unread_reason(reader.layout(), rows.skipped);
  }
  return {.file = std::move(file), .has_header = true};
}

}  // namespace

std::vector<HistoryFile> parse_history_files(std::span<const std::filesystem::path> paths) {
  std::vector<HistoryFile> files;
  files.reserve(paths.size());
  bool any_header = false;
  bool any_read = paths.empty();
  for (const std::filesystem::path& path : paths) {
    ReadFile read = naming_file(path, [&] { return parse_history_file(path); });
    any_header = any_header || read.has_header;
    any_read = any_read || !read.file.unread;
    files.push_back(std::move(read.file));
  }
  if (!any_read) {
    std::vector<std::string> reasons;
    for (const HistoryFile& f : files) reasons.push_back(f.name + ": " + *f.unread);
    throw CoreError::nothing_read(
        fmt::format("{} in the chosen files: {}",
                    any_header ? "no trades or cash movements" : "no transaction history",
                    fmt::join(reasons, "; ")));
  }
  return files;
}

}  // namespace zarn::csv
