#pragma once

#include <optional>
#include <string_view>

namespace zarn {

// A cash position: the broker's symbol ends in "**" and the position is
// counted in dollars at a price of 1, so it has no gain to know.
inline bool is_cash_position(std::string_view symbol) {
  return symbol.size() >= 2 && symbol.ends_with("**");
}

// is_cash_position in SQL, over the column of symbols given as {0}: GLOB
// compares exactly, where LIKE would fold case.
inline constexpr std::string_view kCashPositionSql = "glob('*[*][*]', {0})";

// A holding of anything but cash whose file gave no cost: its gain is unknown,
// so it carries none (never 0), and sums of gains leave it out.
inline bool gain_unknown(std::string_view symbol, bool has_cost) {
  return !has_cost && !is_cash_position(symbol);
}

// The cost a holding's gain and return are measured against. A cash
// position's cost is its value: a deposit or a sale's proceeds swept into it
// are never a gain.
inline std::optional<double> holding_cost(std::string_view symbol, double value,
                                          std::optional<double> stored) {
  return is_cash_position(symbol) ? std::optional<double>(value) : stored;
}

}  // namespace zarn
