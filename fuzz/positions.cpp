// The positions reader over any file, and the fold of the rows it accepts.
#include "zarn/core/csv_import/positions.hpp"

#include "fuzz_support.hpp"
#include "zarn/core/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  const auto path = fuzz::scratch_file(fuzz::as_text(data, size), "Portfolio_Positions.csv");
  std::vector<csv_import::PositionRecord> rows;
  try {
    rows = csv_import::read_positions_file(path).rows;
  } catch (const CoreError&) {
    return 0;
  }
  // Rows with the same symbol and account name share one entry, so a file that repeats a pair also
  // runs the adding-up of a second row. The totals are compared with nothing; the fold only has to
  // get through every accepted row.
  csv_import::PositionMap totals;
  for (const csv_import::PositionRecord& row : rows) {
    fuzz::expect(!row.symbol.empty() && !row.account_name.empty(), "accepted row has its keys");
    fuzz::expect(csv_import::parse_money_text(row.current_value).has_value(),
                 "accepted row has its value");
    csv_import::accumulate_position(totals[{row.symbol, row.account_name}], row);
  }
  return 0;
}
