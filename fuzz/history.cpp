// The history reader: every decoded row of any text, and the trade it stands for.
#include "fuzz_support.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"
#include "zarn/core/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  // A broken property aborts the process instead of throwing, so one found inside the callback
  // cannot end in the handler below as a refusal.
  try {
    csv::read_history_records(fuzz::as_text(data, size), [](const csv::TransactionRecord& record) {
      const auto trade = csv::trade_from_record(record, "X12345678");
      // A record that stands for no trade is skipped; the checks below hold only for those that
      // give one.
      if (!trade) return;
      fuzz::expect(trade->action_type == "BUY" || trade->action_type == "SELL", "trade action");
      fuzz::expect(trade->account_id == "X12345678", "trade account");
    });
  } catch (const CoreError& e) {
    fuzz::expect(e.kind() == CoreError::Kind::Csv, "only an endless line is refused");
  }
  (void)csv::parse_us_date(fuzz::as_text(data, size));
  return 0;
}
