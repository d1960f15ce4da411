// The cash-movement reader: every decoded history row and the flow it stands for.
#include "zarn/core/csv_import/cash_activity.hpp"

#include "fuzz_support.hpp"
#include "zarn/core/error.hpp"

// Reads the input as a history file and checks each resulting flow against its own status,
// description and amount; the whole text then also goes through the two classifiers directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  const std::string_view text = fuzz::as_text(data, size);
  try {
    csv::read_history_records(text, [](const csv::TransactionRecord& record) {
      const auto flow = csv::cash_flow_from_record(record, "X12345678");
      // A record may stand for no cash flow, which is not a failure.
      if (!flow) return;
      fuzz::expect(flow->is_posted == (flow->status == "posted"), "flow status");
      fuzz::expect(flow->status == "posted" || flow->status == "processing", "flow status text");
      const auto direction = csv::cash_direction(flow->description);
      // Paid is a withdrawal whatever the amount; OfAmount follows the sign, so zero is not one.
      fuzz::expect(
          flow->is_withdrawal == (direction == csv::CashDirection::Paid ||
                                  (direction == csv::CashDirection::OfAmount && flow->amount < 0)),
          "flow direction");
    });
  } catch (const CoreError& e) {
    fuzz::expect(e.kind() == CoreError::Kind::Csv, "only an endless line is refused");
  }
  (void)csv::cash_direction(text);
  (void)csv::cash_flow_status(text);
  return 0;
}
