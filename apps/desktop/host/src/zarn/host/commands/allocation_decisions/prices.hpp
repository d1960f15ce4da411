#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/commands/chart_client.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"
#include "zarn/host/refresh_progress.hpp"

namespace zarn::host::commands {

// The daily closes of one symbol from `start` to `end`, in the service's
// order (fetch_chart_closes in the program), given at most `time_left`;
// failures throw AppError with their display text.
using ChartFetch =
    std::function<std::vector<ChartClose>(const std::string& symbol, text::Date start,
                                          text::Date end, std::chrono::milliseconds time_left)>;

// The longest one request may take.
inline constexpr std::chrono::milliseconds kPriceRequestTime{30'000};

// A refresh asks a few symbols at a time, and ends at its deadline however
// the service behaves: each request gets what is left of it.
struct RefreshBounds {
  std::chrono::milliseconds deadline{60'000};
  std::size_t at_once = 4;
};

struct FetchedPrice {
  std::string symbol;
  std::string as_of_date;
  double price = 0;
};

struct PriceRefreshResult {
  std::vector<std::string> symbols_attempted;
  std::vector<std::string> symbols_succeeded;
  std::vector<std::pair<std::string, std::string>> symbols_failed;  // symbol, display text
  std::string completed_at;
};

// Fetches the last close of the week up to `today` (UTC) for the trimmed,
// upper-cased symbol and stores it as its counterfactual price. The fetch
// happens before the demo database is refused. A close far from the symbol's
// last good price is refused and nothing is stored.
FetchedPrice fetch_current_price(ConnectionManager& mgr, std::string_view symbol,
                                 std::optional<DataSource> source, text::Date today,
                                 const ChartFetch& fetch);

// Refreshes the close of every symbol sold in a confirmed decision,
// `bounds.at_once` requests at a time with no lock held across them, telling
// `progress` of each symbol done; each close also becomes the symbol's current
// market price. A failed fetch or store (the demo refusal included), and a
// symbol not asked before the deadline, is listed with its text instead of
// failing the call.
PriceRefreshResult refresh_decision_source_prices(ConnectionManager& mgr,
                                                  std::optional<DataSource> source,
                                                  text::Date today, const ChartFetch& fetch,
                                                  const RefreshBounds& bounds = {},
                                                  RefreshProgressBoard* progress = nullptr);

constexpr auto fields(json::Of<FetchedPrice>) {
  using F = FetchedPrice;
  return std::tuple{
      json::field("symbol", &F::symbol),
      json::field("as_of_date", &F::as_of_date),
      json::field("price", &F::price),
  };
}

constexpr auto fields(json::Of<PriceRefreshResult>) {
  using R = PriceRefreshResult;
  return std::tuple{
      json::field("symbols_attempted", &R::symbols_attempted),
      json::field("symbols_succeeded", &R::symbols_succeeded),
      json::field("symbols_failed", &R::symbols_failed),
      json::field("completed_at", &R::completed_at),
  };
}

}  // namespace zarn::host::commands
