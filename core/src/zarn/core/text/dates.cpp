/*
 * Parses, formats and computes with calendar dates, and writes timestamps. Parsing splits the text
 * at its first two hyphens and checks each piece before the whole date. Arithmetic goes through
 * sys_days, a plain count of days, and the two "today" functions apply the conversions below to
 * the current clock.
 */
#include "zarn/core/text/dates.hpp"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace zarn::text {

namespace {

// The callers' limit of four digits keeps the value far from int overflow, and a minimum of one
// refuses an empty piece.
std::optional<int> digits(std::string_view s, std::size_t min_len, std::size_t max_len) {
  if (s.size() < min_len || s.size() > max_len) return std::nullopt;
  int value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<Date> parse_date(std::string_view s) {
  const auto first = s.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = s.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // "2026-1-5" has hyphens at 4 and 6, giving "2026", "1" and "5". A third hyphen would land in
  // the day piece and be refused there.
  const auto y = digits(s.substr(0, first), 4, 4);
  const auto m = digits(s.substr(first + 1, second - first - 1), 1, 2);
  const auto d = digits(s.substr(second + 1), 1, 2);
  if (!y || !m || !d) return std::nullopt;
  const Date date{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                  std::chrono::day(static_cast<unsigned>(*d))};
  // Refuses well-formed but impossible dates such as 2026-02-30.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string format_date(Date d) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()),
                     static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}

Date add_days(Date d, long long days) {
  // Counting in days carries over months and leap years: 2026-01-31 plus 1 is 2026-02-01.
  return Date{std::chrono::sys_days(d) + std::chrono::days(days)};
}

long long days_between(Date from, Date to) {
  return (std::chrono::sys_days(to) - std::chrono::sys_days(from)).count();
}

Date utc_date_of(std::chrono::system_clock::time_point t) {
  // Floor, not truncation, puts an hour before the 1970 epoch on 1969-12-31.
  return Date{std::chrono::floor<std::chrono::days>(t)};
}

Date local_date_of(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026.
  return Date{std::chrono::year(tm.tm_year + 1900),
              std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
              std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
}

Date today_utc() {
  return utc_date_of(std::chrono::system_clock::now());
}
Date today_local() {
  return local_date_of(std::chrono::system_clock::now());
}

std::string rfc3339_utc(std::chrono::system_clock::time_point t) {
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::hh_mm_ss time{std::chrono::duration_cast<std::chrono::nanoseconds>(t - day)};
  // The fraction only when there is one, in as few of 3, 6 or 9 digits as hold it.
  const long long nanos = time.subseconds().count();
  std::string fraction;
  // 120'000'000 ns gives ".120", 1'500'000 ns gives ".001500" and 1'500 ns gives ".000001500".
  if (nanos % 1'000'000 == 0 && nanos != 0) {
    fraction = fmt::format(".{:03}", nanos / 1'000'000);
  } else if (nanos % 1'000 == 0 && nanos != 0) {
    fraction = fmt::format(".{:06}", nanos / 1'000);
  } else if (nanos != 0) {
    fraction = fmt::format(".{:09}", nanos);
  }
  return fmt::format("{}T{:02}:{:02}:{:02}{}+00:00", format_date(Date{day}), time.hours().count(),
                     time.minutes().count(), time.seconds().count(), fraction);
}

}  // namespace zarn::text
