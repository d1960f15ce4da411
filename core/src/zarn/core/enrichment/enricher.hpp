#pragma once

#include <cstdint>
#include <span>

#include "zarn/core/csv_import/lookup.hpp"
#include "zarn/core/csv_import/yields.hpp"
#include "zarn/core/sqlite/connection.hpp"

namespace zarn::enrichment {

// What one writer (or a command running two) did, record by record.
struct EnrichmentResult {
  std::int32_t categories_updated = 0;
  std::int32_t market_data_inserted = 0;
  std::int32_t market_data_updated = 0;
  std::int32_t skipped = 0;
};

// The writers run on a connection the caller holds locked and open no
// transaction: what succeeded before a failure stays. Market data is only
// filled where a column holds no number; stored numbers are never replaced.
// Failures throw CoreError::Database.

// The 12-month yield into trailing_yield and the 30-day SEC yield, matched
// through the symbol's normalised forms.
EnrichmentResult apply_yields(db::Connection& conn, std::span<const csv_import::YieldsRecord> rows);
// Replaces the category of the symbol matched through its normalised forms.
EnrichmentResult apply_categories(db::Connection& conn,
                                  std::span<const csv_import::LookupRecord> rows);
// Price, trailing yield, ratio and share count, for the symbol exactly as given.
EnrichmentResult apply_market_data(db::Connection& conn,
                                   std::span<const csv_import::LookupRecord> rows);

}  // namespace zarn::enrichment
