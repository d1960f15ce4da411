#pragma once

#include <string_view>

namespace zarn {

// A cash position: the broker's symbol ends in "**" and the position is
// counted in dollars at a price of 1, so it has no gain to know.
inline bool is_cash_position(std::string_view symbol) {
  return symbol.size() >= 2 && symbol.ends_with("**");
}

// A holding of anything but cash whose file gave no cost: its gain is unknown,
// so it carries none (never 0), and sums of gains leave it out.
inline bool gain_unknown(std::string_view symbol, bool has_cost) {
  return !has_cost && !is_cash_position(symbol);
}

}  // namespace zarn
