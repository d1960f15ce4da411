#pragma once

#include <vector>

#include "zarn/core/text/dates.hpp"

// Market days of the demo: Monday to Friday (the demo's market keeps no holidays).
namespace zarn::demo {

bool is_market_day(text::Date day);
text::Date next_market_day(text::Date day);
// Every market day from `first` to `last`, both included.
std::vector<text::Date> market_days(text::Date first, text::Date last);
// The first market day of each month, where it lies in [first, last].
std::vector<text::Date> first_market_days_of_months(text::Date first, text::Date last);
// The last market day of each month, where it lies in [first, last].
std::vector<text::Date> last_market_days_of_months(text::Date first, text::Date last);

}  // namespace zarn::demo
