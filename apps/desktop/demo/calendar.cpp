/*
 * Walks dates one day at a time and keeps those that fall on Monday to Friday. The month queries
 * filter the full day list by asking whether the neighbouring market day lies in another month, so
 * they share the stepping helper with next_market_day.
 */
#include "calendar.hpp"

#include <chrono>

namespace zarn::demo {

namespace {

// Moves before it tests, so the start day itself is not returned: Friday with step 1 gives Monday.
text::Date step_market_day(text::Date day, long long step) {
  do {
    day = text::add_days(day, step);
  } while (!is_market_day(day));
  return day;
}

template <typename Keep>
std::vector<text::Date> market_days_where(text::Date first, text::Date last, Keep keep) {
  std::vector<text::Date> out;
  for (const text::Date d : market_days(first, last)) {
    if (keep(d)) out.push_back(d);
  }
  return out;
}

}  // namespace

bool is_market_day(text::Date day) {
  const std::chrono::weekday wd{std::chrono::sys_days(day)};
  return wd != std::chrono::Saturday && wd != std::chrono::Sunday;
}

text::Date next_market_day(text::Date day) {
  return step_market_day(day, 1);
}

std::vector<text::Date> market_days(text::Date first, text::Date last) {
  std::vector<text::Date> out;
  for (text::Date d = first; d <= last; d = text::add_days(d, 1)) {
    if (is_market_day(d)) out.push_back(d);
  }
  return out;
}

std::vector<text::Date> first_market_days_of_months(text::Date first, text::Date last) {
  // The neighbour may lie before first, so a range that starts mid-month does not report its own
  // start. Monday 1 June 2026 qualifies, as the step back lands on Friday 29 May.
  return market_days_where(
      first, last, [](text::Date d) { return step_market_day(d, -1).month() != d.month(); });
}

std::vector<text::Date> last_market_days_of_months(text::Date first, text::Date last) {
  return market_days_where(first, last,
                           [](text::Date d) { return step_market_day(d, 1).month() != d.month(); });
}

}  // namespace zarn::demo
