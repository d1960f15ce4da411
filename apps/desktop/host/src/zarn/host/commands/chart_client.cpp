#include "zarn/host/commands/chart_client.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/chart_answer.hpp"
#include "zarn/host/commands/chart_transport.hpp"

namespace zarn::host::commands {

namespace {

std::int64_t days_since_epoch(text::Date d) {
  return std::chrono::sys_days(d).time_since_epoch().count();
}

// Every byte outside the unreserved set is escaped, so "/" or "?" in a
// symbol can never leave its path segment; so are the dots of a "." or ".."
// symbol, which an address resolver would otherwise take for a step up.
std::string encode_path_segment(std::string_view s) {
  const bool dot_segment = s == "." || s == "..";
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                            (u >= '0' && u <= '9') || u == '-' || (u == '.' && !dot_segment) ||
                            u == '_' || u == '~';
    if (unreserved) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", u);
    }
  }
  return out;
}

// A refused request (429 when the service throttles, 5xx) is told by the
// service's own error value when its body carries one, else by its status;
// a proxy's HTML page would only give the JSON reader's complaint.
[[noreturn]] void refused(const HttpAnswer& answer) {
  if (const std::optional<nlohmann::json> error = service_error_of(answer.body)) {
    service_refused(*error);
  }
  throw AppError::message(fmt::format("Yahoo Finance request failed: HTTP {}", answer.status));
}

}  // namespace

std::string chart_url(std::string_view base_url, std::string_view symbol, text::Date start,
                      text::Date end) {
  const std::int64_t period1 = days_since_epoch(start) * kSecondsPerDay;
  const std::int64_t period2 = (days_since_epoch(end) + 1) * kSecondsPerDay;
  return fmt::format("{}/v8/finance/chart/{}?interval=1d&period1={}&period2={}",
                     base_url.empty() ? kDefaultMarketBaseUrl : base_url,
                     encode_path_segment(symbol), period1, period2);
}

std::vector<ChartClose> fetch_chart_closes(std::string_view base_url, std::string_view symbol,
                                           text::Date start, text::Date end,
                                           const ChartLimits& limits) {
  const HttpAnswer answer = http_get(chart_url(base_url, symbol, start, end), limits);
  if (answer.status < 200 || answer.status > 299) refused(answer);
  std::vector<ChartClose> closes = parse_chart_closes(answer.body, symbol);
  check_closes_plausible(closes, symbol, start, end);
  return closes;
}

}  // namespace zarn::host::commands
