#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/sqlite/connection.hpp"
#include "zarn/core/text/dates.hpp"

namespace zarn {

// One row of portfolio_snapshots.
struct SnapshotSummary {
  std::int64_t snapshot_id = 0;
  std::string snapshot_date;
  double total_value = 0;
  double in_market_value = 0;
  double ballast_value = 0;
  std::int32_t num_holdings = 0;
};

// One row of holding_history as read back.
struct SnapshotHolding {
  std::string symbol;
  double total_value = 0;
  std::optional<double> gain_loss_dollar;
  std::optional<double> gain_loss_percent;
  std::optional<double> quantity;
  std::optional<double> current_price;
  std::optional<std::string> category;
  std::optional<std::int32_t> account_positions;
  bool pending = false;  // the broker's pending-activity line, no holding
  bool cash = false;     // a cash position: it gains nothing, whatever flows in
};

// What a writer stores for one symbol.
struct HoldingSnapshotRow {
  std::string symbol;
  std::optional<std::string> category;
  double total_value = 0;
  std::optional<double> gain_loss_dollar;  // absent when no holding of it has a cost
  std::optional<double> gain_loss_percent;
  std::optional<double> quantity;
  std::optional<double> current_price;
  std::int32_t account_positions = 0;
  std::optional<double> cost_basis;
};

struct CreatedSnapshot {
  std::int64_t snapshot_id = 0;
  std::string snapshot_date;
  double total_value = 0;
  double in_market_value = 0;
  double ballast_value = 0;
  std::int32_t holdings_count = 0;
};

struct PortfolioChanges {
  std::string from_date;
  std::string to_date;
  double total_change = 0;
  double total_change_percent = 0;
  double in_market_change = 0;
  double ballast_change = 0;
  SnapshotSummary oldest_snapshot;
  SnapshotSummary newest_snapshot;
};

// The modifier "-N days" of SQLite's date(); a negative N gives a modifier
// that date() rejects, so such a window holds nothing.
std::string days_back_modifier(std::int32_t days);

// Newest first, as stored; with `days`, only snapshots dated on or after
// `today` minus that many days (today is the UTC date). Throws
// CoreError::Database.
std::vector<SnapshotSummary> list_snapshots(db::Connection& conn, std::optional<std::int32_t> days,
                                            text::Date today);
// Splits each snapshot's stored total into in-market and ballast capital by
// today's categories and cash-like symbols, so that categorising a holding
// after its import reads the same as categorising it before; what is stored
// stays as it is. A snapshot whose holding rows do not make up its total
// (none, or only some of them kept) keeps its stored split. Throws
// CoreError::Database.
void split_by_current_categories(db::Connection& conn, std::span<SnapshotSummary> snapshots);

// The snapshot with that id, or nothing, split by today's categories. Throws
// CoreError::Database.
std::optional<SnapshotSummary> find_snapshot(db::Connection& conn, std::int64_t snapshot_id);
// Highest value first; an unknown id gives an empty list.
std::vector<SnapshotHolding> load_holding_history(db::Connection& conn, std::int64_t snapshot_id);
// Both snapshots split by today's categories. Fails with "Query returned no
// rows" when either id has no snapshot.
PortfolioChanges compare_snapshots(db::Connection& conn, std::int64_t old_id, std::int64_t new_id);

// Both writers store one snapshot per date: a snapshot already stored for
// `date` keeps its id and gets the new values and holding rows in place of
// its own. Either the whole snapshot is written or nothing.
//
// Snapshot of the current holdings (the rows the portfolio lists, the
// pending-activity line included);
// nothing, and nothing written, when no holding has a value.
std::optional<CreatedSnapshot> create_snapshot_from_holdings(db::Connection& conn,
                                                             std::string_view date);
// Snapshot of an import's folded positions, one row per symbol.
CreatedSnapshot create_snapshot_from_positions(db::Connection& conn, std::string_view date,
                                               const csv_import::PositionMap& positions);

// The user's cash-like symbols; empty when they cannot be read. Never throws.
std::set<std::string> load_cashlike_symbols(db::Connection& conn);

// A holding the portfolio lists now that counts as a cash-like reserve
// (ballast), and why: its category names one, or the user counts it as one.
struct CashLikeHolding {
  std::string symbol;
  bool keyword_match = false;
  bool user_included = false;
};

// The listed holdings that count as cash-like, by the rule every snapshot is
// split by, highest value first. Throws CoreError::Database.
std::vector<CashLikeHolding> cashlike_holdings(db::Connection& conn);
// (in-market value, ballast value) of the rows.
std::pair<double, double> split_in_market_ballast(std::span<const HoldingSnapshotRow> rows,
                                                  const std::set<std::string>& cashlike);

}  // namespace zarn
