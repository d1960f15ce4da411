// zarn_make_large_db OUT_PATH [--small | --years N] [--last-day YYYY-MM-DD]:
// writes the benchmarks' user database (ten years of history, or N, ending on
// the last day, today in UTC by default) through the program's own imports.
#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "zarn/testkit/portfolio_generator.hpp"

int main(int argc, char** argv) {
  namespace kit = zarn::testing;
  std::optional<zarn::text::Date> last_day = zarn::text::today_utc();
  kit::PortfolioShape shape = kit::kLargePortfolio;
  for (int i = 2; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--small") {
      shape = kit::kSmallPortfolio;
    } else if (flag == "--years" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      shape = kit::large_portfolio(std::atoi(argv[++i]));
    } else if (flag == "--last-day" && i + 1 < argc) {
      last_day = zarn::text::parse_date(argv[++i]);
    } else {
      last_day.reset();
    }
  }
  if (argc < 2 || !last_day) {
    fmt::print(
        stderr,
        "usage: zarn_make_large_db OUT_PATH [--small | --years N] [--last-day YYYY-MM-DD]\n");
    return 2;
  }
  try {
    kit::generate_portfolio(argv[1], shape, *last_day);
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_make_large_db: {}\n", e.what());
    return 1;
  }
  return 0;
}
