// The market-data answer decoder over any body: closes or the user's message.
#include "app_error.hpp"
#include "commands/chart_client.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  try {
    (void)host::commands::parse_chart_closes(fuzz::as_text(data, size));
  } catch (const host::AppError&) {
  }
  return 0;
}
