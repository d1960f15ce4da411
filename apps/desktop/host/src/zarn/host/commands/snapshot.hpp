/*
 * Declares the snapshot commands, the records they return and the mapping of those records to
 * JSON. Each `fields` overload pairs a JSON key with a member, and the JSON layer finds the
 * overload by the record's type. The key style differs between records: summaries and changes use
 * snake_case, while holdings and price points use camelCase, so a key has to be copied from its
 * mapping and not guessed. The read commands take a data source, and those with a day window also
 * take `today` from the caller, which keeps them independent of the clock.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/snapshot/snapshot.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// One snapshot's summary together with the holdings stored for it, both read on the same
// connection.
struct SnapshotWithHoldings {
  SnapshotSummary snapshot;
  std::vector<SnapshotHolding> holdings;
};

// As constructed by default, this is the answer for a database without snapshots: a count of 0 and
// the other fields absent. The function that fills it sets the fields by position, so their order
// matters.
struct SnapshotsSummary {
  std::int32_t total_snapshots = 0;
  // Date of the oldest snapshot; with a single snapshot it equals `to_date`.
  std::optional<std::string> from_date;
  std::optional<std::string> to_date;
  // The newest snapshot, its values split by the current categories.
  std::optional<SnapshotSummary> current_snapshot;
};

// A symbol's stored price in one snapshot.
struct PricePoint {
  std::string snapshot_date;
  // Absent when the snapshot stores the holding without a price, which is different from a price
  // of zero.
  std::optional<double> current_price;
};

// Snapshot of the current holdings under `snapshot_date` (a day as the
// command's arguments decode it; absent: `today`, the local date). Refused on
// the demo database and when no holding has a value.
CreatedSnapshot create_snapshot(ConnectionManager& mgr, std::optional<std::string> snapshot_date,
                                std::optional<DataSource> source, text::Date today);
// Throws a message naming the id when there is no such snapshot.
SnapshotWithHoldings get_snapshot_holdings(ConnectionManager& mgr, std::int64_t snapshot_id,
                                           std::optional<DataSource> source);
// Oldest against newest snapshot of the day window (`today` is the UTC date).
PortfolioChanges get_portfolio_changes(ConnectionManager& mgr, std::optional<std::int32_t> days,
                                       std::optional<DataSource> source, text::Date today);
// The caller chooses both sides, and the first id is taken as the old one whatever the dates are.
PortfolioChanges get_portfolio_changes_by_id(ConnectionManager& mgr, std::int64_t old_id,
                                             std::int64_t new_id, std::optional<DataSource> source);
// Newest first, unlike the price history below, with each snapshot's values split by the current
// categories. Without `days` the whole history is returned.
std::vector<SnapshotSummary> get_portfolio_history(ConnectionManager& mgr,
                                                   std::optional<std::int32_t> days,
                                                   std::optional<DataSource> source,
                                                   text::Date today);
// Counts every snapshot and takes no `today`, because no day window applies.
SnapshotsSummary get_snapshots_summary(ConnectionManager& mgr, std::optional<DataSource> source);

// Oldest first, the symbol matched exactly as sent.
std::vector<PricePoint> get_symbol_price_history(ConnectionManager& mgr, const std::string& symbol,
                                                 std::optional<std::int32_t> days,
                                                 std::optional<DataSource> source,
                                                 text::Date today);

// Both members are records themselves, so this mapping relies on the ones for SnapshotSummary and
// SnapshotHolding in the outer namespace.
constexpr auto fields(json::Of<SnapshotWithHoldings>) {
  using S = SnapshotWithHoldings;
  return std::tuple{
      json::field("snapshot", &S::snapshot),
      json::field("holdings", &S::holdings),
  };
}

// The keys are snake_case here, but the nested current snapshot is written by its own mapping.
constexpr auto fields(json::Of<SnapshotsSummary>) {
  using S = SnapshotsSummary;
  return std::tuple{
      json::field("total_snapshots", &S::total_snapshots),
      json::field("from_date", &S::from_date),
      json::field("to_date", &S::to_date),
      json::field("current_snapshot", &S::current_snapshot),
  };
}

// These camelCase keys belong to the chart points only; the same date is `snapshot_date` in a
// summary.
constexpr auto fields(json::Of<PricePoint>) {
  using P = PricePoint;
  return std::tuple{
      json::field("snapshotDate", &P::snapshot_date),
      json::field("currentPrice", &P::current_price),
  };
}

// Adds the commands to the table under their public names; the handlers above can also be called
// directly with a connection manager.
void register_snapshot_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn {

// In the record's namespace, where the lookup of its fields finds them.
constexpr auto fields(host::json::Of<CreatedSnapshot>) {
  using C = CreatedSnapshot;
  // The number of holdings is called `holdings_count` here but `num_holdings` in a listed
  // snapshot, so the two records can't be read by the same keys.
  return std::tuple{
      host::json::field("snapshot_id", &C::snapshot_id),
      host::json::field("snapshot_date", &C::snapshot_date),
      host::json::field("total_value", &C::total_value),
      host::json::field("in_market_value", &C::in_market_value),
      host::json::field("ballast_value", &C::ballast_value),
      host::json::field("holdings_count", &C::holdings_count),
  };
}

// Used wherever a stored snapshot is sent: in the history list, beside its holdings and as the
// current snapshot of the summary.
constexpr auto fields(host::json::Of<SnapshotSummary>) {
  using S = SnapshotSummary;
  return std::tuple{
      host::json::field("snapshot_id", &S::snapshot_id),
      host::json::field("snapshot_date", &S::snapshot_date),
      host::json::field("total_value", &S::total_value),
      host::json::field("in_market_value", &S::in_market_value),
      host::json::field("ballast_value", &S::ballast_value),
      host::json::field("num_holdings", &S::num_holdings),
  };
}

// The holdings use camelCase even though the snapshot sent beside them uses snake_case.
constexpr auto fields(host::json::Of<SnapshotHolding>) {
  using S = SnapshotHolding;
  return std::tuple{
      host::json::field("symbol", &S::symbol),
      host::json::field("totalValue", &S::total_value),
      host::json::field("gainLossDollar", &S::gain_loss_dollar),
      host::json::field("gainLossPercent", &S::gain_loss_percent),
      host::json::field("quantity", &S::quantity),
      host::json::field("currentPrice", &S::current_price),
      host::json::field("category", &S::category),
      host::json::field("accountPositions", &S::account_positions),
      host::json::field("pending", &S::pending),
      host::json::field("cash", &S::cash),
  };
}

// Holds the differences as well as the two snapshots they come from, under `oldest_snapshot` and
// `newest_snapshot`. When the caller picks the ids, these names follow from that choice.
constexpr auto fields(host::json::Of<PortfolioChanges>) {
  using P = PortfolioChanges;
  return std::tuple{
      host::json::field("from_date", &P::from_date),
      host::json::field("to_date", &P::to_date),
      host::json::field("total_change", &P::total_change),
      host::json::field("total_change_percent", &P::total_change_percent),
      host::json::field("in_market_change", &P::in_market_change),
      host::json::field("ballast_change", &P::ballast_change),
      host::json::field("oldest_snapshot", &P::oldest_snapshot),
      host::json::field("newest_snapshot", &P::newest_snapshot),
  };
}

}  // namespace zarn
