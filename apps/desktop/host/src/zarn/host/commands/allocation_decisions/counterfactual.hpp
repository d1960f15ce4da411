#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// One sold symbol of a decision, valued as if it had been held.
struct CounterfactualSourceRow {
  std::string symbol;
  double attributed_shares = 0;  // never negative
  double attributed_capital = 0;
  std::optional<double> current_price;
  bool price_needed = false;
  std::optional<double> counterfactual_value;
  // When the symbol's newest stored close was fetched (RFC 3339, UTC); none
  // when no close of it ever was.
  std::optional<std::string> price_fetched_at;
};

struct CounterfactualResult {
  std::int64_t decision_id = 0;
  std::string destination_type;
  std::vector<CounterfactualSourceRow> sources;
  std::optional<double> actual_value;
  std::optional<double> decision_delta;
  std::optional<double> decision_delta_percent;
  std::vector<std::string> price_needed_symbols;
  std::optional<std::int64_t> days_open;  // cash decisions only
};

// The decision against the road not taken: its sold shares priced from the
// market data of held symbols, else from the newest stored close; a cash
// decision is worth its attributed proceeds and counts its days open up to
// `today` (UTC). Only reads.
CounterfactualResult get_counterfactual(ConnectionManager& mgr, std::int64_t decision_id,
                                        std::optional<DataSource> source, text::Date today);
// The valuations of every confirmed decision, by id.
std::vector<CounterfactualResult> get_counterfactuals(ConnectionManager& mgr,
                                                      std::optional<DataSource> source,
                                                      text::Date today);

constexpr auto fields(json::Of<CounterfactualSourceRow>) {
  using C = CounterfactualSourceRow;
  return std::tuple{
      json::field("symbol", &C::symbol),
      json::field("attributed_shares", &C::attributed_shares),
      json::field("attributed_capital", &C::attributed_capital),
      json::field("current_price", &C::current_price),
      json::field("price_needed", &C::price_needed),
      json::field("counterfactual_value", &C::counterfactual_value),
      json::field("price_fetched_at", &C::price_fetched_at),
  };
}

constexpr auto fields(json::Of<CounterfactualResult>) {
  using C = CounterfactualResult;
  return std::tuple{
      json::field("decision_id", &C::decision_id),
      json::field("destination_type", &C::destination_type),
      json::field("sources", &C::sources),
      json::field("actual_value", &C::actual_value),
      json::field("decision_delta", &C::decision_delta),
      json::field("decision_delta_percent", &C::decision_delta_percent),
      json::field("price_needed_symbols", &C::price_needed_symbols),
      json::field("days_open", &C::days_open),
  };
}

}  // namespace zarn::host::commands
