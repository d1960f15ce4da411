#pragma once

#include <string_view>

namespace zarn {

// The broker's line for activity not yet settled. It is part of the account's
// total, so every total counts it, but it is no holding: no gain, no category,
// never in a sleeve.
inline constexpr std::string_view kPendingActivitySymbol = "Pending Activity";

// The rows of `portfolio_summary` that the portfolio lists and totals: every
// row worth anything, so the holdings, the short positions with their negative
// value and the pending line; together they make the broker's account total.
inline constexpr std::string_view kListedRowsCondition = "total_value <> 0";

}  // namespace zarn
