#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// One sold symbol of a decision, valued as if it had been held.
struct CounterfactualSourceRow {
  std::string symbol;
  double attributed_shares = 0;  // never negative
  double attributed_capital = 0;
  std::optional<double> current_price;
  bool price_needed = false;
  std::optional<double> counterfactual_value;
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

void write(json::Writer& w, const CounterfactualSourceRow& row);
void write(json::Writer& w, const CounterfactualResult& result);

}  // namespace zarn::host::commands
