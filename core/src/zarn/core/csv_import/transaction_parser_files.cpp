#include "zarn/core/csv_import/transaction_parser_files.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/io/input_file.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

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

// What a history row is taken for, by what it says.
enum class RowKind { Trade, Flow, Income, Other };

RowKind row_kind(const TransactionRecord& record) {
  if (looks_like_trade(record) || (!record.symbol.empty() && side_named(record.action))) {
    return RowKind::Trade;
  }
  if (record.symbol.empty() && cash_direction(record.action)) return RowKind::Flow;
  if (is_income(record.action)) return RowKind::Income;
  // A row that moves no money (a share transfer, a note) is no movement to name.
  const std::optional<double> amount = text::parse_money_text(record.amount);
  return amount && *amount != 0 ? RowKind::Other : RowKind::Income;
}

// What the table of trades tells two trades apart by.
std::string trade_key(const ParsedTransaction& t) {
  return fmt::format("{}|{}|{}|{}|{}", t.order_date, t.symbol, t.account_id, t.quantity, t.price);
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
  const auto named = [&](const TransactionRecord& record, std::string reason) {
    return SkippedRow{.file = {},
                      .line = reader.line(),
                      .row = history_row_identity(record),
                      .reason = std::move(reason),
                      .amount = text::parse_money_text(record.amount)};
  };
  // Two rows alike in what identifies a trade or a movement are stored once:
  // the second is named as the first's duplicate.
  std::map<std::string, std::uint64_t> first_line_of;
  const auto duplicate_of = [&](std::string key) -> std::optional<std::uint64_t> {
    const auto [at, first] = first_line_of.try_emplace(std::move(key), reader.line());
    if (first) return std::nullopt;
    return at->second;
  };
  // No reservation by line count: the lists grow by what is kept, so a file
  // of blank lines claims no memory for trades it does not hold.
  while (const TransactionRecord* record = reader.next()) {
    const RowKind kind = row_kind(*record);
    if (kind == RowKind::Income) {
      rows.keep(RowOutcome::Income, text::parse_money_text(record->amount));
      continue;
    }
    if (kind == RowKind::Other) {
      rows.skip(named(*record, "not taken as a flow: a cash movement of no known kind"));
      continue;
    }
    const std::string_view account =
        names_accounts ? std::string_view(record->account_number) : file.accounts.front();
    if (account.empty()) {
      rows.skip(named(*record, "no account number"));
      continue;
    }
    if (kind == RowKind::Trade) {
      auto trade = trade_from_record(*record, account);
      if (!trade) {
        rows.skip(named(*record, std::move(trade.error())));
        continue;
      }
      if (const auto first = duplicate_of(trade_key(*trade))) {
        rows.skip(named(*record, fmt::format("the same trade as line {}", *first)),
                  RowOutcome::Duplicate);
        continue;
      }
      if (!trade->unread.empty()) rows.note(named(*record, trade->unread));
      if (names_accounts && !record->account.empty()) trade->account_name = record->account;
      rows.keep(RowOutcome::Trade, trade->amount);
      file.trades.push_back(std::move(*trade));
    } else {
      auto flow = cash_flow_from_record(*record, account, reader.layout().has_cash_balance);
      if (!flow) {
        rows.skip(named(*record, std::move(flow.error())));
        continue;
      }
      if (const auto first = duplicate_of(flow->source_fingerprint)) {
        rows.skip(named(*record, fmt::format("the same movement as line {}", *first)),
                  RowOutcome::Duplicate);
        continue;
      }
      rows.keep(RowOutcome::ExternalFlow, flow->amount);
      file.cash_flows.push_back(std::move(*flow));
    }
    if (names_accounts) row_accounts.emplace(account);
  }
  if (names_accounts) file.accounts.assign(row_accounts.begin(), row_accounts.end());
  file.rows.add(rows, file.name);
  // A file of dividends and fees only was read, though it stores nothing.
  if (rows.read() == 0) file.unread = unread_reason(reader.layout(), rows.skipped());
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
