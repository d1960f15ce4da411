/*
 * Writes market figures the user typed for a batch of symbols and reports how many went through.
 * The command hands its list to update_market_data_fields, which opens one write connection and
 * passes the updates one by one to apply_update. That helper tries to change an existing row first
 * and inserts a new one when nothing was changed. Its yes or no answer feeds the counters from
 * which the closing message is built.
 */
#include "zarn/host/commands/market_data.hpp"

#include <fmt/format.h>

#include <vector>

#include "zarn/core/enrichment/market_update.hpp"
#include "zarn/core/text/unicode.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

using enrichment::ColumnValue;
using enrichment::MarketColumn;

namespace {

// True when the update or the insert changed a row.
bool apply_update(db::Connection& conn, const MarketDataUpdate& u) {
  const std::string_view symbol = text::trim(u.symbol);
  std::vector<ColumnValue> values;
  // Absent values stay out of the list, so the update is not asked to touch their columns and a
  // stored price survives an update that carries just a yield.
  const auto add = [&](MarketColumn column, const std::optional<double>& v) {
    if (v) values.push_back({column, *v});
  };
  add(MarketColumn::TrailingYield, u.trailing_yield);
  add(MarketColumn::Yield30DaySec, u.yield_30_day_sec);
  add(MarketColumn::TrailingPe, u.trailing_pe);
  add(MarketColumn::CurrentPrice, u.current_price);
  try {
    if (enrichment::update_market_columns(conn, symbol, values) > 0) return true;
    // Reached when the update changed no row. Here absent values are bound as NULL, and OR IGNORE
    // turns a clash with an existing row into zero changes, which counts as a failure.
    return conn.execute(
               "INSERT OR IGNORE INTO market_data (symbol, trailing_yield, yield_30_day_sec, "
               "trailing_pe, current_price)\n"
               "                             VALUES (?, ?, ?, ?, ?)",
               {symbol, db::to_value(u.trailing_yield), db::to_value(u.yield_30_day_sec),
                db::to_value(u.trailing_pe), db::to_value(u.current_price)}) > 0;
  } catch (const db::Error&) {
    // An unknown symbol fails the foreign key; the update is counted as failed.
    return false;
  }
}

}  // namespace

MarketDataUpdateResult update_market_data_fields(ConnectionManager& mgr,
                                                 std::span<const MarketDataUpdate> updates,
                                                 std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    MarketDataUpdateResult result;
    result.total_updated = updates.size();
    for (const MarketDataUpdate& u : updates) {
      // The two counters add up to total_updated: three updates with one failure give 2 and 1, and
      // the message "Updated 2 records, 1 failed".
      ++(apply_update(conn, u) ? result.successful : result.failed);
    }
    result.message =
        result.failed > 0
            ? fmt::format("Updated {} records, {} failed", result.successful, result.failed)
            : fmt::format("Successfully updated {} market data records", result.successful);
    return result;
  });
}

void register_market_data_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(command("update_market_data_fields", Kind::Sync,
                    params(arg<RecordList<MarketDataUpdate>>("updates"), source),
                    [](Db db, const std::vector<MarketDataUpdate>& updates, MaybeSource source) {
                      return update_market_data_fields(db.mgr, updates, source);
                    }));
}

}  // namespace zarn::host::commands
