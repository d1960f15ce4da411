#include "csv_import/transaction_parser_files.hpp"

#include <algorithm>

#include "csv_import/csv_reader.hpp"

namespace zarn::csv {

std::vector<HistoryFile> parse_history_files(std::span<const std::filesystem::path> paths) {
  std::vector<HistoryFile> files;
  files.reserve(paths.size());
  for (const std::filesystem::path& path : paths) {
    HistoryFile file{.account_id = account_id_from_filename(path), .trades = {}, .cash_flows = {}};
    const std::string text = read_file(path);
    // At most one trade per line: reserving up front spares the copies (and
    // the fresh pages) of growing a large list row by row.
    file.trades.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
    read_history_records(text, [&](const TransactionRecord& record) {
      if (auto trade = trade_from_record(record, file.account_id)) {
        file.trades.push_back(std::move(*trade));
      } else if (auto flow = cash_flow_from_record(record, file.account_id)) {
        file.cash_flows.push_back(std::move(*flow));
      }
    });
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace zarn::csv
