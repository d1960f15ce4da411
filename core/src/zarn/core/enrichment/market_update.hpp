#pragma once

#include <span>
#include <string_view>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::enrichment {

// A number column of market_data that a partial update can set.
enum class MarketColumn { TrailingYield, Yield30DaySec, TrailingPe, CurrentPrice, NumberOfShares };

struct ColumnValue {
  MarketColumn column;
  double value;
};

// "UPDATE market_data SET" naming only the given columns, in the given order,
// then always "last_updated = CURRENT_TIMESTAMP"; values bound, never spliced.
// Returns the number of changed rows; failures throw db::Error.
int update_market_columns(db::Connection& conn, std::string_view symbol,
                          std::span<const ColumnValue> values);

}  // namespace zarn::enrichment
