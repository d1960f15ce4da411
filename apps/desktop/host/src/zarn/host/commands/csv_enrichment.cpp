/*
 * Fills in data about holdings from two kinds of CSV file, yields and lookup. Each command loads
 * its whole file first, answers at once when there are no records, and only then takes a write
 * connection to apply them. Loading errors of the core library are turned into the host's error
 * type on the way.
 */
#include "zarn/host/commands/csv_enrichment.hpp"

#include "zarn/core/csv_import/lookup.hpp"
#include "zarn/core/csv_import/yields.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

using enrichment::EnrichmentResult;

namespace {

// Takes the loader as a parameter so that both file kinds share one translation of errors. Only
// CoreError is caught; any other exception passes through unchanged.
template <typename Load>
auto load_file(Load&& load, std::string_view path) {
  try {
    return load(path);
  } catch (const CoreError& e) {
    throw AppError::core(e);
  }
}

}  // namespace

EnrichmentResult import_yields_from_csv(ConnectionManager& mgr, std::string_view path,
                                        std::optional<DataSource> source) {
  const auto records = load_file(csv_import::load_yields_csv, path);
  // Returns before `source` is used, so an empty file takes no connection and gives a result with
  // its default counts.
  if (records.empty()) return {};
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    return enrichment::apply_yields(conn, records);
  });
}

EnrichmentResult enrich_portfolio_with_categories(ConnectionManager& mgr, std::string_view path,
                                                  std::optional<DataSource> source) {
  const auto records = load_file(csv_import::load_lookup_csv, path);
  if (records.empty()) return {};
  // One callback covers both passes, so they work on the same connection and from the same
  // records, categories first.
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    const EnrichmentResult categories = enrichment::apply_categories(conn, records);
    const EnrichmentResult market = enrichment::apply_market_data(conn, records);
    // Both passes walk the same records, so their skips are not added up: if each skipped 3, the
    // answer is 3 and not 6.
    return EnrichmentResult{.categories_updated = categories.categories_updated,
                            .market_data_inserted = market.market_data_inserted,
                            .market_data_updated = market.market_data_updated,
                            .skipped = categories.skipped};
  });
}

void register_csv_enrichment_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  // The argument's name is part of the command's interface: a caller has to send the path under
  // this name, which differs from the other command's.
  table.add(command("import_yields_from_csv", Kind::Sync,
                    params(arg<Text>("yieldsCsvPath"), source),
                    [](Db db, const std::string& path, MaybeSource source) {
                      return import_yields_from_csv(db.mgr, path, source);
                    }));
  table.add(command("enrich_portfolio_with_categories", Kind::Sync,
                    params(arg<Text>("lookupCsvPath"), source),
                    [](Db db, const std::string& path, MaybeSource source) {
                      return enrich_portfolio_with_categories(db.mgr, path, source);
                    }));
}

}  // namespace zarn::host::commands
