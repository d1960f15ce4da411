#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/snapshot/snapshot.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

struct SnapshotWithHoldings {
  SnapshotSummary snapshot;
  std::vector<SnapshotHolding> holdings;
};

struct SnapshotsSummary {
  std::int32_t total_snapshots = 0;
  std::optional<std::string> from_date;
  std::optional<std::string> to_date;
  std::optional<SnapshotSummary> current_snapshot;
};

// A symbol's stored price in one snapshot.
struct PricePoint {
  std::string snapshot_date;
  std::optional<double> current_price;
};

// Snapshot of the current holdings under `snapshot_date` (absent: `today`,
// the local date). Refused on the demo database, for a date that is not a
// real calendar date written "YYYY-MM-DD", and when no holding has a value.
CreatedSnapshot create_snapshot(ConnectionManager& mgr, std::optional<std::string> snapshot_date,
                                std::optional<DataSource> source, text::Date today);
SnapshotWithHoldings get_snapshot_holdings(ConnectionManager& mgr, std::int64_t snapshot_id,
                                           std::optional<DataSource> source);
// Oldest against newest snapshot of the day window (`today` is the UTC date).
PortfolioChanges get_portfolio_changes(ConnectionManager& mgr, std::optional<std::int32_t> days,
                                       std::optional<DataSource> source, text::Date today);
PortfolioChanges get_portfolio_changes_by_id(ConnectionManager& mgr, std::int64_t old_id,
                                             std::int64_t new_id, std::optional<DataSource> source);
std::vector<SnapshotSummary> get_portfolio_history(ConnectionManager& mgr,
                                                   std::optional<std::int32_t> days,
                                                   std::optional<DataSource> source,
                                                   text::Date today);
SnapshotsSummary get_snapshots_summary(ConnectionManager& mgr, std::optional<DataSource> source);
// Oldest first, the symbol matched exactly as sent.
std::vector<PricePoint> get_symbol_price_history(ConnectionManager& mgr, const std::string& symbol,
                                                 std::optional<std::int32_t> days,
                                                 std::optional<DataSource> source,
                                                 text::Date today);

void write(json::Writer& w, const SnapshotWithHoldings& s);
void write(json::Writer& w, const SnapshotsSummary& s);
void write(json::Writer& w, const PricePoint& p);

void register_snapshot_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn {

// Beside the record's type, where the writer finds it.
void write(host::json::Writer& w, const CreatedSnapshot& s);
void write(host::json::Writer& w, const SnapshotSummary& s);
void write(host::json::Writer& w, const SnapshotHolding& h);
void write(host::json::Writer& w, const PortfolioChanges& c);

}  // namespace zarn
