#include "zarn/core/performance.hpp"

#include "zarn/core/text/dates.hpp"

namespace zarn {

DietzOutcome modified_dietz(double start_value, double end_value, std::span<const DatedFlow> flows,
                            std::string_view start_date, std::string_view end_date) {
  const auto start = text::parse_date(start_date);
  const auto end = text::parse_date(end_date);
  if (!start || !end) return {};
  const long long period_days = text::days_between(*start, *end);
  if (period_days < 1) return {};

  double net_flows = 0;
  double weighted_flows = 0;
  for (const DatedFlow& flow : flows) {
    net_flows += flow.amount;
    // A flow on the start date was invested for the whole period, one on the
    // end date for none of it.
    if (const auto date = text::parse_date(flow.date)) {
      const auto days_invested = static_cast<double>(text::days_between(*date, *end));
      weighted_flows += days_invested / static_cast<double>(period_days) * flow.amount;
    }
  }
  const double gain = end_value - start_value - net_flows;
  const double denominator = start_value + weighted_flows;
  const double return_pct = denominator > 0 ? gain / denominator * 100 : 0;
  return {.return_pct = return_pct, .gain = gain, .net_flows = net_flows};
}

}  // namespace zarn
