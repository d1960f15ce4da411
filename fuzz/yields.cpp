// The yields file reader over any file: all rows or a CoreError.
#include "zarn/core/csv_import/yields.hpp"

#include "fuzz_support.hpp"
#include "zarn/core/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  const auto path = fuzz::scratch_file(fuzz::as_text(data, size), "yields.csv");
  try {
    for (const csv_import::YieldsRecord& row : csv_import::load_yields_csv(path.string())) {
      fuzz::expect(!row.value || !row.value->empty(), "value absent or non-empty");
    }
  } catch (const CoreError&) {
  }
  return 0;
}
