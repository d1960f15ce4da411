#include "zarn/host/commands/allocation_decisions/prices.hpp"

#include "zarn/core/text/unicode.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

constexpr long long kWindowDays = 7;

constexpr std::string_view kUpsertClose =
    "INSERT INTO counterfactual_prices (symbol, as_of_date, price) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(symbol, as_of_date) DO UPDATE SET price = excluded.price, "
    "fetched_at = CURRENT_TIMESTAMP";

// The last close of the week ending today, or nothing when the week has none.
std::optional<FetchedPrice> last_close(const std::string& symbol, text::Date today,
                                       const ChartFetch& fetch) {
  const std::vector<ChartClose> closes = fetch(symbol, text::add_days(today, -kWindowDays), today);
  if (closes.empty()) return std::nullopt;
  return FetchedPrice{symbol, text::format_date(closes.back().date), closes.back().close};
}

void upsert_close(db::Connection& conn, const FetchedPrice& p) {
  conn.execute(kUpsertClose, {p.symbol, p.as_of_date, p.price});
}

void store_counterfactual_price(ConnectionManager& mgr, std::optional<DataSource> source,
                                const FetchedPrice& p) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) { upsert_close(conn, p); });
}

void store_refreshed_price(ConnectionManager& mgr, std::optional<DataSource> source,
                           const FetchedPrice& p) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    upsert_close(conn, p);
    conn.execute(
        "UPDATE market_data SET current_price = ?1, last_updated = CURRENT_TIMESTAMP "
        "WHERE symbol = ?2",
        {p.price, p.symbol});
  });
}

std::vector<std::string> list_decision_source_symbols(ConnectionManager& mgr,
                                                      std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [](db::Connection& conn) {
    return conn.query_all<std::string>(
        "SELECT DISTINCT t.symbol FROM allocation_decision_legs l "
        "JOIN transactions t ON t.id = l.transaction_id "
        "JOIN allocation_decisions d ON d.id = l.decision_id "
        "WHERE d.status = 'confirmed' AND l.role = 'source' ORDER BY t.symbol",
        {}, [](const db::Row& r) { return r.get_text(0); });
  });
}

}  // namespace

FetchedPrice fetch_current_price(ConnectionManager& mgr, std::string_view symbol,
                                 std::optional<DataSource> source, text::Date today,
                                 const ChartFetch& fetch) {
  const std::string cleaned = text::to_upper(text::trim(symbol));
  if (cleaned.empty()) throw AppError::message("symbol required");
  const std::optional<FetchedPrice> price = last_close(cleaned, today, fetch);
  if (!price) throw AppError::message("No prices returned for " + cleaned);
  store_counterfactual_price(mgr, source, *price);
  return *price;
}

PriceRefreshResult refresh_decision_source_prices(ConnectionManager& mgr,
                                                  std::optional<DataSource> source,
                                                  text::Date today, const ChartFetch& fetch) {
  PriceRefreshResult result;
  result.symbols_attempted = list_decision_source_symbols(mgr, source);
  for (const std::string& symbol : result.symbols_attempted) {
    try {
      const std::optional<FetchedPrice> price = last_close(symbol, today, fetch);
      if (!price) {
        result.symbols_failed.emplace_back(symbol, "no prices returned");
        continue;
      }
      store_refreshed_price(mgr, source, *price);
      result.symbols_succeeded.push_back(symbol);
    } catch (const std::exception& e) {
      result.symbols_failed.emplace_back(symbol, e.what());
    }
  }
  result.completed_at = text::rfc3339_utc(std::chrono::system_clock::now());
  return result;
}

}  // namespace zarn::host::commands
