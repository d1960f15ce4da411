#include "zarn/core/csv_import/transaction_parser_files.hpp"

#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/io/input_file.hpp"

namespace zarn::csv {

std::vector<HistoryFile> parse_history_files(std::span<const std::filesystem::path> paths) {
  std::vector<HistoryFile> files;
  files.reserve(paths.size());
  for (const std::filesystem::path& path : paths) {
    io::refuse_nul(path);  // before the name is read, so name and file agree
    HistoryFile file{.account_id = account_id_from_filename(path), .trades = {}, .cash_flows = {}};
    // No reservation by line count: the lists grow by what is kept, so a file
    // of blank lines claims no memory for trades it does not hold.
    const std::string text = io::read_input_file(path);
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
