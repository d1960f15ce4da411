#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/text/dates.hpp"

namespace zarn::host::commands {

// The market-data service used when no base address is configured.
inline constexpr std::string_view kDefaultMarketBaseUrl = "https://query1.finance.yahoo.com";

struct ChartClose {
  text::Date date;
  double close = 0;
};

// Bounds of one request; a slow or oversized answer fails instead of hanging,
// and a request whose `stop` is asked for gives up at once.
struct ChartLimits {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};
  std::size_t max_body_bytes = 16 * 1024 * 1024;
  std::stop_token stop{};
};

// The address of the daily chart of `symbol` from `start` to `end` inclusive;
// the symbol is one percent-encoded path segment.
std::string chart_url(std::string_view base_url, std::string_view symbol, text::Date start,
                      text::Date end);

// The (date, close) pairs of one answer body, in the answer's order, closes
// that are null left out. The answer must name `asked` as its symbol (letter
// case aside) and every close kept must be a finite number above 0. Throws
// AppError::Message with the user's text.
std::vector<ChartClose> parse_chart_closes(std::string_view body, std::string_view asked);

// Refuses, whole, closes that cannot be the asked symbol's over [start, end]:
// one dated outside those days, or far from the close of the day before.
// Throws AppError::Message with the user's text.
void check_closes_plausible(const std::vector<ChartClose>& closes, std::string_view asked,
                            text::Date start, text::Date end);

// Daily closes of `symbol` over [start, end] from the chart service at
// `base_url` (empty: the default service). HTTPS only, except plain HTTP to
// 127.0.0.1. An answer outside 2xx fails with the service's error value, or
// else "Yahoo Finance request failed: HTTP <status>". Blocks the calling
// thread: never call it holding a connection lock. Throws AppError::Message.
std::vector<ChartClose> fetch_chart_closes(std::string_view base_url, std::string_view symbol,
                                           text::Date start, text::Date end,
                                           const ChartLimits& limits = {});

}  // namespace zarn::host::commands
