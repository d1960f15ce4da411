#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/commands/chart_client.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::db {
class Connection;
}  // namespace zarn::db

namespace zarn::host::commands {

inline constexpr std::string_view kBenchmarkSymbol = "^GSPC";
inline constexpr std::string_view kBenchmarkName = "S&P 500 Index";

struct IndexPricePoint {
  std::string price_date;
  double close_price = 0;
};

struct BenchmarkStatus {
  bool has_data = false;
  std::int32_t record_count = 0;
  std::optional<std::string> earliest_date;
  std::optional<std::string> latest_date;
};

// Upserts the benchmark's closes in one transaction: all of them or none.
// Returns the number of pairs written, repeated dates included.
std::int64_t store_benchmark_prices(db::Connection& conn, std::span<const ChartClose> closes);

// Reads the snapshot span, fetches the benchmark's closes for it with no
// lock held, and stores them in the user database (refused for the demo
// database once there is something to store). Returns the user's report.
std::string fetch_benchmark_data(ConnectionManager& mgr, std::optional<DataSource> source,
                                 std::string_view market_base_url, const ChartLimits& limits = {});

// Every stored close of the index, oldest first; the date bounds are
// accepted but do not narrow the list.
std::vector<IndexPricePoint> get_benchmark_data(ConnectionManager& mgr,
                                                std::string_view index_symbol,
                                                std::optional<DataSource> source);
BenchmarkStatus get_benchmark_status(ConnectionManager& mgr, std::string_view index_symbol,
                                     std::optional<DataSource> source);

constexpr auto fields(json::Of<IndexPricePoint>) {
  using I = IndexPricePoint;
  return std::tuple{
      json::field("price_date", &I::price_date),
      json::field("close_price", &I::close_price),
  };
}

constexpr auto fields(json::Of<BenchmarkStatus>) {
  using B = BenchmarkStatus;
  return std::tuple{
      json::field("has_data", &B::has_data),
      json::field("record_count", &B::record_count),
      json::field("earliest_date", &B::earliest_date),
      json::field("latest_date", &B::latest_date),
  };
}

void register_benchmark_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
