#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// Values typed into the yields table for one symbol; absent ones are not touched.
struct MarketDataUpdate {
  std::string symbol;
  std::optional<double> trailing_yield;
  std::optional<double> yield_30_day_sec;
  std::optional<double> trailing_pe;
  std::optional<double> current_price;

  static constexpr std::string_view json_name = "MarketDataUpdate";
  static constexpr std::size_t json_fields = 5;
  static MarketDataUpdate from_json(const dispatch::Json& value, dispatch::Reader& r);
};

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

void write(json::Writer& w, const MarketDataUpdateResult& r);

void register_market_data_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
