// The market-data answer decoder over any body: closes or the user's message.
#include "fuzz_support.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/chart_client.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  try {
    (void)host::commands::parse_chart_closes(fuzz::as_text(data, size), "X");
  } catch (const host::AppError&) {
  }
  return 0;
}
