#pragma once

#include <optional>
#include <string_view>

#include "zarn/core/enrichment/enricher.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// Both read and parse the whole file before any database is chosen; a file
// without data records answers zero counts on either database.

// Fills the yields of market_data from a yields file.
enrichment::EnrichmentResult import_yields_from_csv(ConnectionManager& mgr, std::string_view path,
                                                    std::optional<DataSource> source);
// Writes the categories of a lookup file, then fills market_data from it, under
// one lock: categories and skips of the first pass, market-data counts of the second.
enrichment::EnrichmentResult enrich_portfolio_with_categories(ConnectionManager& mgr,
                                                              std::string_view path,
                                                              std::optional<DataSource> source);

void register_csv_enrichment_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn::enrichment {

// In the record's namespace, where the lookup of its fields finds them.
constexpr auto fields(host::json::Of<EnrichmentResult>) {
  using E = EnrichmentResult;
  return std::tuple{
      host::json::field("categories_updated", &E::categories_updated),
      host::json::field("market_data_inserted", &E::market_data_inserted),
      host::json::field("market_data_updated", &E::market_data_updated),
      host::json::field("skipped", &E::skipped),
  };
}

}  // namespace zarn::enrichment
