/*
 * Keeps a table of daily index closes in step with the portfolio's snapshots and reads it back. A
 * fetch takes the oldest and newest snapshot dates under read access, requests the closes between
 * them with no connection held, then upserts them in one transaction under write access. The
 * queries answer from the stored rows by index symbol and make no request. The registration at the
 * end exposes the fetch as a network task and the queries as synchronous ones.
 */
#include "zarn/host/commands/benchmark.hpp"

#include <fmt/format.h>

#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

struct SnapshotSpan {
  text::Date first;
  text::Date last;
};

// Parses a stored date strictly, so a malformed snapshot date stops the fetch before a request is
// made. The label in `which` only tells the reader of the error which end of the span was bad.
text::Date span_date(const std::string& value, std::string_view which) {
  const std::optional<text::Date> d = text::parse_date(value);
  if (!d) {
    throw AppError::message(
        fmt::format("Bad {} snapshot date '{}': not a valid %Y-%m-%d date", which, value));
  }
  return *d;
}

// An aggregate without GROUP BY yields one row even for an empty table, with NULL in both columns.
// The bounds are therefore optional, and an absent one means there are no snapshots to cover.
SnapshotSpan snapshot_span(ConnectionManager& mgr, std::optional<DataSource> source) {
  using Bounds = std::pair<std::optional<std::string>, std::optional<std::string>>;
  const Bounds bounds = with_connection(mgr, source, Access::Read, [](db::Connection& c) {
    return c.query_row<Bounds>(
        "SELECT MIN(snapshot_date), MAX(snapshot_date) FROM portfolio_snapshots", {},
        [](const db::Row& r) { return Bounds{r.get_opt_text(0), r.get_opt_text(1)}; });
  });
  if (!bounds.first || !bounds.second) {
    throw AppError::message("No portfolio snapshots found; nothing to fetch.");
  }
  return {span_date(*bounds.first, "min"), span_date(*bounds.second, "max")};
}

}  // namespace

std::int64_t store_benchmark_prices(db::Connection& conn, std::span<const ChartClose> closes) {
  db::Transaction transaction(conn);
  // The conflict on symbol and date makes a repeated fetch refresh the close instead of adding a
  // second row. The index name of an existing row is left as first written.
  db::Statement upsert = conn.prepare(
      "INSERT INTO market_index_history (index_symbol, index_name, price_date, close_price, "
      "updated_at)\n"
      "VALUES (?1, ?2, ?3, ?4, CURRENT_TIMESTAMP)\n"
      "ON CONFLICT(index_symbol, price_date) DO UPDATE SET\n"
      "close_price = excluded.close_price,\n"
      "updated_at = CURRENT_TIMESTAMP");
  // Counts closes written, not rows gained: two closes for one date add 2 here but leave one row
  // holding the later close.
  std::int64_t count = 0;
  for (const ChartClose& c : closes) {
    const std::string date = text::format_date(c.date);
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // must come before the bind on every pass after the first.
    upsert.reset();
    upsert.bind({kBenchmarkSymbol, kBenchmarkName, date, c.close});
    upsert.step();
    ++count;
  }
  transaction.commit();
  return count;
}

std::string fetch_benchmark_data(ConnectionManager& mgr, std::optional<DataSource> source,
                                 std::string_view market_base_url, const ChartLimits& limits) {
  const SnapshotSpan span = snapshot_span(mgr, source);
  // No lock is held while the request is under way.
  const std::vector<ChartClose> closes =
      fetch_chart_closes(market_base_url, kBenchmarkSymbol, span.first, span.last, limits);
  // An empty answer is reported, not thrown, and returns before write access is asked for, so
  // closes already stored stay as they are.
  if (closes.empty()) return "Yahoo Finance returned no data for the requested range.";
  const std::int64_t count = with_connection(mgr, source, Access::Write, [&](db::Connection& c) {
    return store_benchmark_prices(c, closes);
  });
  // The dates reported are the span asked for; the first and last closes stored may lie inside it,
  // for instance when a snapshot falls on a weekend.
  return fmt::format("Fetched and stored {} S&P 500 daily prices ({} to {}).", count,
                     text::format_date(span.first), text::format_date(span.last));
}

std::vector<IndexPricePoint> get_benchmark_data(ConnectionManager& mgr,
                                                std::string_view index_symbol,
                                                std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    return conn.query_all<IndexPricePoint>(
        "SELECT price_date, close_price FROM market_index_history WHERE index_symbol = ? "
        "ORDER BY price_date ASC",
        {index_symbol},
        [](const db::Row& r) { return IndexPricePoint{r.get_text(0), r.get_double(1)}; });
  });
}

BenchmarkStatus get_benchmark_status(ConnectionManager& mgr, std::string_view index_symbol,
                                     std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // An unknown symbol still gives one row, with a count of 0 and NULL bounds, which becomes
    // has_data false and two absent dates.
    return conn.query_row<BenchmarkStatus>(
        "SELECT COUNT(*), MIN(price_date), MAX(price_date) FROM market_index_history "
        "WHERE index_symbol = ?1",
        {index_symbol}, [](const db::Row& r) {
          // A bound that is not text (none stored) reads as absent.
          const auto text_or_absent = [&](int i) -> std::optional<std::string> {
            if (r.type(i) != db::ColumnType::Text) return std::nullopt;
            return r.get_text(i);
          };
          const std::int32_t count = r.get_i32(0);
          return BenchmarkStatus{count > 0, count, text_or_absent(1), text_or_absent(2)};
        });
  });
}

void register_benchmark_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(command(
      "fetch_benchmark_data_cmd", Kind::NetworkTask, params(source), [](Db db, MaybeSource source) {
        // The fetch takes only a view of the address, so this local copy keeps the text alive
        // until the call returns.
        const std::string base_url = db.app.market_base_url;
        return fetch_benchmark_data(db.mgr, source, base_url,
                                    ChartLimits{.stop = db.app.transfers.get_token()});
      }));
  // The bounds are decoded so an ill-typed one is refused; they narrow nothing.
  table.add(
      query("get_benchmark_data_cmd", Kind::Sync,
            params(arg<Text>("indexSymbol"), opt<Date>("startDate"), opt<Date>("endDate"), source),
            [](Db db, const std::string& symbol, const MaybeText&, const MaybeText&,
               MaybeSource source) { return get_benchmark_data(db.mgr, symbol, source); }));
  table.add(query("get_benchmark_status_cmd", Kind::Sync, params(arg<Text>("indexSymbol"), source),
                  [](Db db, const std::string& symbol, MaybeSource source) {
                    return get_benchmark_status(db.mgr, symbol, source);
                  }));
}

}  // namespace zarn::host::commands
