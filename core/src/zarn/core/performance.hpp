#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zarn {

// One external cash flow: positive money in, negative money out.
struct DatedFlow {
  std::string date;  // "%Y-%m-%d"; a date that does not read still counts as money
  double amount = 0;
};

struct DietzOutcome {
  double return_pct = 0;
  double gain = 0;
  double net_flows = 0;
};

// The modified Dietz return between two dated values: the gain net of flows
// over the start value plus each flow weighted by the share of the period it
// was invested. Inputs that allow no result (unreadable dates, a period
// shorter than a day) give the all-zero outcome.
DietzOutcome modified_dietz(double start_value, double end_value, std::span<const DatedFlow> flows,
                            std::string_view start_date, std::string_view end_date);

}  // namespace zarn
