#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// Values typed into the yields table for one symbol; absent ones are not touched.
struct MarketDataUpdate {
  std::string symbol;
  std::optional<double> trailing_yield;
  std::optional<double> yield_30_day_sec;
  std::optional<double> trailing_pe;
  std::optional<double> current_price;
};

constexpr auto fields(json::Of<MarketDataUpdate>) {
  using U = MarketDataUpdate;
  return std::tuple{
      json::field("symbol", &U::symbol),
      json::field("trailing_yield", &U::trailing_yield),
      json::field("yield_30_day_sec", &U::yield_30_day_sec),
      json::field("trailing_pe", &U::trailing_pe),
      json::field("current_price", &U::current_price),
  };
}

struct MarketDataUpdateResult {
  std::uint64_t total_updated = 0;
  std::uint64_t successful = 0;
  std::uint64_t failed = 0;
  std::string message;
};

// Overwrites the given values (creating the row of a known symbol that has
// none), each update on its own; a failing update is only counted.
MarketDataUpdateResult update_market_data_fields(ConnectionManager& mgr,
                                                 std::span<const MarketDataUpdate> updates,
                                                 std::optional<DataSource> source);

constexpr auto fields(json::Of<MarketDataUpdateResult>) {
  using M = MarketDataUpdateResult;
  return std::tuple{
      json::field("total_updated", &M::total_updated),
      json::field("successful", &M::successful),
      json::field("failed", &M::failed),
      json::field("message", &M::message),
  };
}

void register_market_data_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
