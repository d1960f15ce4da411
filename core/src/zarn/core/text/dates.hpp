#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::text {

using Date = std::chrono::year_month_day;

// Strict "%Y-%m-%d": four-digit year, one- or two-digit month and day, a real
// calendar date, nothing before or after.
std::optional<Date> parse_date(std::string_view s);
// The years a stored date or a date argument may name.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2100;
constexpr bool in_years_taken(Date d) {
  return d.year() >= std::chrono::year(kFirstYear) && d.year() <= std::chrono::year(kLastYear);
}
// Always zero-padded "YYYY-MM-DD".
std::string format_date(Date d);
Date add_days(Date d, long long days);
long long days_between(Date from, Date to);

Date today_utc();
Date today_local();
// The calendar date of a point in time, in UTC or in local time.
Date utc_date_of(std::chrono::system_clock::time_point t);
Date local_date_of(std::chrono::system_clock::time_point t);

// RFC 3339 in UTC with "+00:00"; a fraction of a second only when not zero,
// in 3, 6 or 9 digits: "2026-01-05T10:11:12+00:00", "2026-01-05T10:11:12.120+00:00".
std::string rfc3339_utc(std::chrono::system_clock::time_point t);

}  // namespace zarn::text
