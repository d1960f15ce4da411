/*
 * Records dated snapshots of the holdings and answers questions about them: one snapshot's
 * holdings, the change between two, the history, a summary and one symbol's prices. Each handler
 * runs its work as a callback on a connection from the manager and leaves the snapshot logic to
 * shared functions, except for the price history, which has its own SQL. The handlers count on
 * list_snapshots returning the newest snapshot first, so front() is the latest and back() the
 * oldest. The registration at the end ties the handlers to command names and passes in the date
 * from the app's clock.
 */
#include "zarn/host/commands/snapshot.hpp"

#include <fmt/format.h>

#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

CreatedSnapshot create_snapshot(ConnectionManager& mgr, std::optional<std::string> snapshot_date,
                                std::optional<DataSource> source, text::Date today) {
  // The refusal comes before a connection is asked for, so a demo request ends without opening a
  // database for writing.
  if (!use_user_db(source)) throw AppError::demo_read_only();
  const std::string date = snapshot_date.value_or(text::format_date(today));
  // The target is named outright instead of passing `source` on: past the check above, the user's
  // own database is the only one this may write to.
  const std::optional<CreatedSnapshot> created = with_connection(
      mgr, DataSource::Portfolio, Access::Write,
      [&](db::Connection& conn) { return create_snapshot_from_holdings(conn, date); });
  // An empty result is not a failure of the database but a snapshot with nothing in it, so it is
  // turned into a message for the user.
  if (!created) throw AppError::message("Nothing to record: no holding has a value");
  return *created;
}

SnapshotWithHoldings get_snapshot_holdings(ConnectionManager& mgr, std::int64_t snapshot_id,
                                           std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // The summary is looked up first so that an unknown id ends in an error and not in a snapshot
    // with an empty holdings list.
    const std::optional<SnapshotSummary> found = find_snapshot(conn, snapshot_id);
    if (!found) throw AppError::message(fmt::format("Snapshot {} not found", snapshot_id));
    return SnapshotWithHoldings{*found, load_holding_history(conn, snapshot_id)};
  });
}

// Without `days` the window is every snapshot, so the comparison spans the whole history.
PortfolioChanges get_portfolio_changes(ConnectionManager& mgr, std::optional<std::int32_t> days,
                                       std::optional<DataSource> source, text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    const std::vector<SnapshotSummary> window = list_snapshots(conn, days, today);
    // A single snapshot would be compared with itself, and an empty window has no front() or
    // back() to read.
    if (window.size() < 2) {
      throw AppError::message("Need at least 2 snapshots to calculate changes");
    }
    // The list runs newest first, so back() is the old side and front() the new one. With
    // snapshots of 1, 5 and 9 March, 1 March is compared with 9 March and the middle one plays no
    // part.
    return compare_snapshots(conn, window.back().snapshot_id, window.front().snapshot_id);
  });
}

PortfolioChanges get_portfolio_changes_by_id(ConnectionManager& mgr, std::int64_t old_id,
                                             std::int64_t new_id,
                                             std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // The ids go on in the order given, with no check here that the first snapshot is the earlier
    // one.
    return compare_snapshots(conn, old_id, new_id);
  });
}

std::vector<SnapshotSummary> get_portfolio_history(ConnectionManager& mgr,
                                                   std::optional<std::int32_t> days,
                                                   std::optional<DataSource> source,
                                                   text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    std::vector<SnapshotSummary> history = list_snapshots(conn, days, today);
    // This changes the listed snapshots in place, so it has to run before the list is returned.
    split_by_current_categories(conn, history);
    return history;
  });
}

SnapshotsSummary get_snapshots_summary(ConnectionManager& mgr, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [](db::Connection& conn) {
    // No day window is set, because the count and the first date must cover every snapshot.
    const std::vector<SnapshotSummary> all = list_snapshots(conn, std::nullopt, text::today_utc());
    // This return must stay ahead of the front() and back() calls below, which are undefined on an
    // empty vector. The caller gets a count of 0 and no dates.
    if (all.empty()) return SnapshotsSummary{};
    // A copy is taken because the split writes to its argument and `all` is const. Only the newest
    // snapshot is shown in full, so only that one is split, as a span of length one.
    SnapshotSummary current = all.front();
    split_by_current_categories(conn, std::span(&current, 1));
    // The values are matched to the fields by position: count, oldest date, newest date, current
    // snapshot. Reordering the struct would swap the two dates without a compile error.
    return SnapshotsSummary{static_cast<std::int32_t>(all.size()), all.back().snapshot_date,
                            all.front().snapshot_date, current};
  });
}

std::vector<PricePoint> get_symbol_price_history(ConnectionManager& mgr, const std::string& symbol,
                                                 std::optional<std::int32_t> days,
                                                 std::optional<DataSource> source,
                                                 text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // The price column may be NULL, which gives a point with a date and no price instead of a
    // dropped point.
    const auto point = [](const db::Row& row) {
      return PricePoint{row.get_text(0), row.get_opt_double(1)};
    };
    // Both queries below share this text, so their column order fits the one row reader. The inner
    // join yields rows only for snapshots that held the symbol; other dates are simply missing
    // from the series.
    constexpr std::string_view select =
        "SELECT ps.snapshot_date, hh.current_price FROM holding_history hh "
        "JOIN portfolio_snapshots ps ON hh.snapshot_id = ps.snapshot_id WHERE hh.symbol = ?1";
    if (!days) {
      return conn.query_all<PricePoint>(fmt::format("{} ORDER BY ps.snapshot_date ASC", select),
                                        {symbol}, point);
    }
    // SQLite works out the first day from `today` and the modifier, and that day is included:
    // seven days back from 2024-03-10 starts at 2024-03-03. Dates in year-month-day form compare
    // correctly as text.
    return conn.query_all<PricePoint>(
        fmt::format("{} AND ps.snapshot_date >= date(?2, ?3) ORDER BY ps.snapshot_date ASC",
                    select),
        {symbol, text::format_date(today), days_back_modifier(*days)}, point);
  });
}

// The order inside params(...) must match the lambda's parameters after `db`, since the decoded
// arguments are passed by position. The one writer is added with command(), the readers with
// query().
void register_snapshot_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  // A new snapshot is dated by the user's local day, while the day windows below count from the
  // UTC day. At 23:30 on 1 March in a zone five hours behind UTC, the snapshot gets 1 March
  // although UTC is already at 2 March.
  table.add(command("create_snapshot", Kind::Sync, params(opt<Date>("snapshotDate"), source),
                    [](Db db, MaybeText date, MaybeSource source) {
                      return create_snapshot(db.mgr, std::move(date), source,
                                             text::local_date_of(db.app.clock()));
                    }));
  table.add(query("get_snapshot_holdings", Kind::Sync, params(arg<I64>("snapshotId"), source),
                  [](Db db, std::int64_t id, MaybeSource source) {
                    return get_snapshot_holdings(db.mgr, id, source);
                  }));
  table.add(query("get_portfolio_changes", Kind::Sync, params(opt<I32>("days"), source),
                  [](Db db, std::optional<std::int32_t> days, MaybeSource source) {
                    return get_portfolio_changes(db.mgr, days, source,
                                                 text::utc_date_of(db.app.clock()));
                  }));
  table.add(query("get_portfolio_changes_by_id", Kind::Sync,
                  params(arg<I64>("oldSnapshotId"), arg<I64>("newSnapshotId"), source),
                  [](Db db, std::int64_t old_id, std::int64_t new_id, MaybeSource source) {
                    return get_portfolio_changes_by_id(db.mgr, old_id, new_id, source);
                  }));
  table.add(query("get_portfolio_history", Kind::Sync, params(opt<I32>("days"), source),
                  [](Db db, std::optional<std::int32_t> days, MaybeSource source) {
                    return get_portfolio_history(db.mgr, days, source,
                                                 text::utc_date_of(db.app.clock()));
                  }));
  table.add(query("get_snapshots_summary", Kind::Sync, params(source),
                  [](Db db, MaybeSource source) { return get_snapshots_summary(db.mgr, source); }));
  table.add(query(
      "get_symbol_price_history", Kind::Sync, params(arg<Text>("symbol"), opt<I32>("days"), source),
      [](Db db, const std::string& symbol, std::optional<std::int32_t> days, MaybeSource source) {
        return get_symbol_price_history(db.mgr, symbol, days, source,
                                        text::utc_date_of(db.app.clock()));
      }));
}

}  // namespace zarn::host::commands
