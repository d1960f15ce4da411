/*
 * Lists, adds, flags and deletes cash flows, and measures portfolio performance with those flows
 * taken out. Single-row changes go through write access, and a manual flow is stored with a
 * fingerprint derived from its contents. The performance figures take the oldest and newest
 * snapshots of the chosen range as start and end, and gather the flows after the start up to and
 * including the end. The paged flow list uses the same range condition, so it shows the flows
 * behind the figures, including those flagged out of the calculation.
 */
#include "zarn/host/commands/cash_flows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "zarn/core/fingerprint.hpp"
#include "zarn/core/performance.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/snapshot.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// The most rows of the flow list one call answers.
constexpr std::int64_t kMaxFlowPage = 1000;

// The types the program writes and the page offers; imported flows use the same two.
constexpr std::string_view kManualFlowTypes[] = {"deposit", "withdrawal"};

// The column order is a contract with cash_flow, which reads by position; change both together.
// The trailing space lets a clause be appended directly.
constexpr std::string_view kColumns =
    "SELECT id, effective_date, amount, flow_type, status, "
    "included_in_performance, description, "
    "account_id, source FROM cash_flows ";

CashFlow cash_flow(const db::Row& r) {
  return {.id = r.get_i64(0),
          .effective_date = r.get_text(1),
          .amount = r.get_double(2),
          .flow_type = r.get_text(3),
          .status = r.get_text(4),
          .included_in_performance = r.get_i32(5) != 0,
          .description = r.get_opt_text(6),
          .account_id = r.get_opt_text(7),
          .source = r.get_text(8)};
}

// The clauses are pasted into the SQL as they stand, so callers pass only fixed text there and
// send each value through `params`.
std::vector<CashFlow> query_flows(db::Connection& conn, std::string_view clauses,
                                  std::initializer_list<db::Value> params) {
  return conn.query_all<CashFlow>(std::string(kColumns) + std::string(clauses), params, cash_flow);
}

}  // namespace

std::vector<CashFlow> list_cash_flows(ConnectionManager& mgr,
                                      const std::optional<std::string>& start_date,
                                      const std::optional<std::string>& end_date,
                                      std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // An absent bound is bound as NULL, which makes its half of the condition true and leaves that
    // side open. Both bounds are inclusive here, unlike the performance range, which leaves out
    // its start date.
    return query_flows(conn,
                       "WHERE (?1 IS NULL OR effective_date >= ?1) AND "
                       "(?2 IS NULL OR effective_date <= ?2) ORDER BY effective_date DESC",
                       {db::to_value(start_date), db::to_value(end_date)});
  });
}

// Builds the text that is hashed into the stored fingerprint. An amount of 12.5 deposited on
// 2024-03-01 without a description gives "manual|2024-03-01|deposit|12.50|". Amounts that round to
// the same two decimals give the same text, as do an absent and an empty description. A change of
// this format would give the same flow a different fingerprint from the one already stored.
std::string manual_flow_fingerprint_text(std::string_view effective_date,
                                         std::string_view flow_type, double amount,
                                         const std::optional<std::string>& description) {
  return fmt::format("manual|{}|{}|{}|{}", effective_date, flow_type, text::format_fixed(amount, 2),
                     description.value_or(""));
}

CashFlow add_manual_cash_flow(ConnectionManager& mgr, std::string_view effective_date,
                              double amount, std::string_view flow_type,
                              const std::optional<std::string>& description,
                              std::optional<DataSource> source) {
  // The match is exact, so "Deposit" is refused, and it runs before the database is touched.
  if (std::ranges::find(kManualFlowTypes, flow_type) == std::end(kManualFlowTypes)) {
    throw AppError::message(fmt::format(
        "The flow's type \"{}\" is not one the program knows (deposit or withdrawal).", flow_type));
  }
  const std::string fingerprint = source_fingerprint(
      manual_flow_fingerprint_text(effective_date, flow_type, amount, description));
  // The insert and the read back share one connection step, so last_insert_rowid still names the
  // row just added.
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    conn.execute(
        "INSERT INTO cash_flows (effective_date, amount, flow_type, "
        "status, "
        "included_in_performance, description, source, source_fingerprint) "
        "VALUES (?1, ?2, ?3, 'posted', 1, ?4, 'manual', ?5)",
        {effective_date, amount, flow_type, db::to_value(description), fingerprint});
    // Answers with the row as stored, which carries the new id and the values the insert fixed:
    // posted, included in performance, source manual.
    return conn.query_row<CashFlow>(std::string(kColumns) + "WHERE id = ?1",
                                    {conn.last_insert_rowid()}, cash_flow);
  });
}

// Sets only the flag that decides whether get_modified_dietz counts the flow; the row stays in the
// lists. An id without a row matches nothing and changes nothing.
void toggle_cash_flow_performance(ConnectionManager& mgr, std::int64_t id, bool included,
                                  std::optional<DataSource> source) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    conn.execute("UPDATE cash_flows SET included_in_performance = ?1 WHERE id = ?2",
                 {std::int64_t{included ? 1 : 0}, id});
  });
}

// Selects by id alone, so an imported flow is deleted just as a manual one is.
void delete_cash_flow(ConnectionManager& mgr, std::int64_t id, std::optional<DataSource> source) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    conn.execute("DELETE FROM cash_flows WHERE id = ?1", {id});
  });
}

namespace {

// The first and last snapshot dates of the range's snapshots; none where it
// has fewer than two.
std::optional<std::pair<std::string, std::string>> range_dates(db::Connection& conn,
                                                               std::optional<std::int32_t> days,
                                                               text::Date today) {
  // The list comes newest first, so its back is the start of the range and its front the end. The
  // selection must match the one in get_modified_dietz, or the flow page would cover other dates
  // than the figures.
  const std::vector<SnapshotSummary> snapshots = list_snapshots(conn, days, today);
  if (snapshots.size() < 2) return std::nullopt;
  return std::pair{snapshots.back().snapshot_date, snapshots.front().snapshot_date};
}

// A flow on the start date is part of the start value; one on the end date
// is counted.
constexpr std::string_view kInRange = "effective_date > ?1 AND effective_date <= ?2";

}  // namespace

// Works out the return twice, once from the plain change in value and once with the counted flows
// allowed for by modified_dietz, then sums the flows per snapshot for the chart. Throws where the
// range holds fewer than two snapshots, while get_modified_dietz_flows answers that case with an
// empty page.
ModifiedDietzResult get_modified_dietz(ConnectionManager& mgr, std::optional<std::int32_t> days,
                                       std::optional<DataSource> source, text::Date today) {
  // One step for the snapshot list and the flow queries, so that all see the
  // same state of the database.
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    const std::vector<SnapshotSummary> snapshots = list_snapshots(conn, days, today);
    if (snapshots.size() < 2) {
      throw AppError::message("Need at least 2 snapshots to calculate performance");
    }
    const SnapshotSummary& start = snapshots.back();
    const SnapshotSummary& end = snapshots.front();

    // The counted flows oldest first, each with its sign for the chart.
    std::vector<DatedFlow> dated;
    std::vector<double> signed_amounts;
    // The date order matters beyond display, because the walk over the snapshots below consumes
    // these flows front to back. Rows flagged out of performance are left out here.
    conn.for_each_row(
        fmt::format("SELECT effective_date, amount, flow_type = 'withdrawal' FROM cash_flows "
                    "WHERE {} AND included_in_performance != 0 ORDER BY effective_date, id",
                    kInRange),
        {start.snapshot_date, end.snapshot_date}, [&](const db::Row& r) {
          dated.push_back({r.get_text(0), r.get_double(1)});
          // The chart's sign comes from the type and not from the stored amount: a withdrawal
          // stored as 50 or as -50 becomes -50, and any other type counts as positive. The amount
          // handed to modified_dietz stays as stored.
          const double magnitude = std::abs(dated.back().amount);
          signed_amounts.push_back(r.get_i64(2) != 0 ? -magnitude : magnitude);
        });
    const DietzOutcome outcome = modified_dietz(start.total_value, end.total_value, dated,
                                                start.snapshot_date, end.snapshot_date);

    ModifiedDietzResult result;
    result.start_date = start.snapshot_date;
    result.end_date = end.snapshot_date;
    result.beginning_value = start.total_value;
    result.ending_value = end.total_value;
    result.simple_change_dollar = end.total_value - start.total_value;
    // Flows are not removed from this figure: 1000 growing to 1100 gives 10 percent even if the
    // 100 was a deposit. A start value of zero or less gives 0 instead of a meaningless division.
    result.simple_return_pct =
        start.total_value > 0 ? result.simple_change_dollar / start.total_value * 100 : 0;
    result.dietz_return_pct = outcome.return_pct;
    result.gain_ex_flows = outcome.gain;
    result.net_external_flows = outcome.net_flows;
    result.num_flows = dated.size();
    // Counts every flow in the range, flagged out or not, while num_flows holds only the counted
    // ones. With five flows of which two are flagged out, num_flows is 3 and flow_count is 5, the
    // number of rows get_modified_dietz_flows can page through for the same range.
    result.flow_count = static_cast<std::uint64_t>(conn.query_row<std::int64_t>(
        fmt::format("SELECT count(*) FROM cash_flows WHERE {}", kInRange),
        {start.snapshot_date, end.snapshot_date}, [](const db::Row& r) { return r.get_i64(0); }));
    // Each later snapshot takes the counted flows up to its date.
    std::size_t next = 0;
    // Runs from the second oldest snapshot to the newest, with `next` carried across so that each
    // flow falls into one period. For snapshots on the 1st, 10th and 20th and flows of +100 on the
    // 5th, -30 on the 10th and +50 on the 15th, the periods are 70 ending on the 10th and 50
    // ending on the 20th. Dates compare as text, which needs the year-month-day form.
    for (auto s = std::next(snapshots.rbegin()); s != snapshots.rend(); ++s) {
      FlowPeriod period{.end_date = s->snapshot_date};
      bool any = false;
      for (; next < dated.size() && dated[next].date <= s->snapshot_date; ++next) {
        period.net_flow += signed_amounts[next];
        any = true;
      }
      // The test is on having seen a flow, not on the sum, so a deposit and a withdrawal that
      // cancel out still give a period with a net flow of 0.
      if (any) result.flow_periods.push_back(std::move(period));
    }
    return result;
  });
}

std::vector<CashFlow> get_modified_dietz_flows(ConnectionManager& mgr,
                                               std::optional<std::int32_t> days,
                                               std::int64_t offset, std::int64_t limit,
                                               std::optional<DataSource> source, text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    const auto range = range_dates(conn, days, today);
    if (!range) return std::vector<CashFlow>{};
    // The id breaks ties between flows of one date, giving a fixed order, so successive pages
    // neither repeat nor skip a row while the table is unchanged. Parameters 1 and 2 belong to the
    // shared range condition, so the page's own start at 3.
    return query_flows(
        conn,
        fmt::format("WHERE {} ORDER BY effective_date DESC, id DESC LIMIT ?3 OFFSET ?4", kInRange),
        {range->first, range->second, limit, offset});
  });
}

void register_cash_flows_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(query("list_cash_flows", Kind::Sync,
                  params(opt<Date>("startDate"), opt<Date>("endDate"), source),
                  [](Db db, const MaybeText& start, const MaybeText& end, MaybeSource source) {
                    return list_cash_flows(db.mgr, start, end, source);
                  }));
  table.add(command("add_manual_cash_flow", Kind::Sync,
                    params(arg<Date>("effectiveDate"), arg<Number>("amount"), arg<Text>("flowType"),
                           opt<Text>("description"), source),
                    [](Db db, const std::string& date, double amount, const std::string& flow_type,
                       const MaybeText& description, MaybeSource source) {
                      return add_manual_cash_flow(db.mgr, date, amount, flow_type, description,
                                                  source);
                    }));
  table.add(command(
      "delete_cash_flow", Kind::Sync, params(arg<I64>("id"), source),
      [](Db db, std::int64_t id, MaybeSource source) { delete_cash_flow(db.mgr, id, source); }));
  table.add(command("toggle_cash_flow_performance", Kind::Sync,
                    params(arg<I64>("id"), arg<Bool>("included"), source),
                    [](Db db, std::int64_t id, bool included, MaybeSource source) {
                      toggle_cash_flow_performance(db.mgr, id, included, source);
                    }));
  // Today is taken from the application's clock as a UTC date, here and for the flow page, so both
  // resolve `days` against the same kind of day.
  table.add(query("get_modified_dietz", Kind::Sync, params(opt<I32>("days"), source),
                  [](Db db, std::optional<std::int32_t> days, MaybeSource source) {
                    return get_modified_dietz(db.mgr, days, source,
                                              text::utc_date_of(db.app.clock()));
                  }));
  // The clamp turns a limit of 5000 into 1000 and one of -1 into 0. The lower end matters because
  // SQLite reads a negative LIMIT as no limit at all.
  table.add(query("get_modified_dietz_flows", Kind::Sync,
                  params(opt<I32>("days"), arg<I64>("offset"), arg<I64>("limit"), source),
                  [](Db db, std::optional<std::int32_t> days, std::int64_t offset,
                     std::int64_t limit, MaybeSource source) {
                    // A page is what a screen shows; a negative count is none.
                    return get_modified_dietz_flows(
                        db.mgr, days, std::max<std::int64_t>(offset, 0),
                        std::clamp<std::int64_t>(limit, 0, kMaxFlowPage), source,
                        text::utc_date_of(db.app.clock()));
                  }));
}

}  // namespace zarn::host::commands
