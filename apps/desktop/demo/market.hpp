#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/commands/chart_client.hpp"

// The demo's market: a seeded random walk of every security and of the
// benchmark index over the demo's market days, with one sharp dip and its
// recovery in the spring of the story. The same seed gives the same closes on every build.
namespace zarn::demo {

class Market {
 public:
  Market();

  // The close of a day of the demo, rounded to the cent; on a day the market
  // is shut, the close of the market day before.
  double close(std::string_view symbol, text::Date day) const;
  // The closes of the market days in [from, to], oldest first.
  std::vector<host::commands::ChartClose> closes(std::string_view symbol, text::Date from,
                                                 text::Date to) const;
  std::vector<host::commands::ChartClose> benchmark_closes() const;

 private:
  std::vector<text::Date> days_;
  std::map<std::string, std::vector<double>, std::less<>> closes_;
  std::vector<double> benchmark_;
};

}  // namespace zarn::demo
