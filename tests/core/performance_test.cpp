/*
 * Checks modified_dietz against figures worked out by hand: one table varies the start value and
 * flows over a fixed January, the other test keeps those and breaks the period itself.
 */
#include "zarn/core/performance.hpp"

#include <gtest/gtest.h>

#include <vector>

using zarn::DatedFlow;
using zarn::modified_dietz;

TEST(ModifiedDietz, WeightsFlowsByTimeInvested) {
  // Gain is end less start less net flows. The return divides it by the start plus flows weighted
  // by the share of the 30 days left: 5000 on the 16th counts half, so 5000 / 102500 gives 4.878.
  // An unreadable date weighs nothing, and capital of zero or below returns 0 while the gain
  // stands.
  const struct {
    std::string_view name;
    double start_value;
    std::vector<DatedFlow> flows;
    double return_pct, gain, net_flows;
  } cases[] = {
      {"mid-period deposit", 100000, {{"2024-01-16", 5000}}, 4.878048780487805, 5000, 5000},
      {"no flows", 100000, {}, 10, 10000, 0},
      {"deposit on the start date",
       100000,
       {{"2024-01-01", 5000}},
       5000.0 / 105000 * 100,
       5000,
       5000},
      {"deposit on the end date", 100000, {{"2024-01-31", 5000}}, 5, 5000, 5000},
      {"unreadable flow date", 100000, {{"someday", 5000}}, 5, 5000, 5000},
      {"withdrawal", 100000, {{"2024-01-16", -5000}}, 15000.0 / 97500 * 100, 15000, -5000},
      {"zero start, deposit on the start", 0, {{"2024-01-01", 100000}}, 10, 10000, 100000},
      {"zero start, no flows", 0, {}, 0, 110000, 0},
      {"withdrawal beyond the start value", 100000, {{"2024-01-01", -200000}}, 0, 210000, -200000},
  };
  for (const auto& c : cases) {
    const auto out = modified_dietz(c.start_value, 110000, c.flows, "2024-01-01", "2024-01-31");
    EXPECT_DOUBLE_EQ(out.return_pct, c.return_pct) << c.name;
    EXPECT_DOUBLE_EQ(out.gain, c.gain) << c.name;
    EXPECT_DOUBLE_EQ(out.net_flows, c.net_flows) << c.name;
  }
}

TEST(ModifiedDietz, NoPeriodGivesZeros) {
  const std::vector<DatedFlow> flows{{"2024-01-16", 5000}};
  // Same day, reversed, month 13, blank end: the flow must not reach net_flows either.
  for (const auto& [start, end] :
       {std::pair{"2024-01-31", "2024-01-31"}, std::pair{"2024-01-31", "2024-01-01"},
        std::pair{"2024-13-01", "2024-01-31"}, std::pair{"2024-01-01", ""}}) {
    const auto out = modified_dietz(100000, 110000, flows, start, end);
    EXPECT_EQ(out.return_pct, 0) << start << " " << end;
    EXPECT_EQ(out.gain, 0);
    EXPECT_EQ(out.net_flows, 0);
  }
}
