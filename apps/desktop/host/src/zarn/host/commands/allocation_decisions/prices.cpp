/*
 * Gets recent closes for symbols through a caller-supplied fetch function and stores them in the
 * database. A single price is fetched, checked against the last good one and upserted, and a
 * failure is thrown to the caller. A refresh first reads the symbols sold in confirmed decisions,
 * then a few threads take them through the same path, turning failures into text. The threads
 * share an index counter, a deadline and a list with one outcome slot per symbol, and they are
 * joined before those outcomes are read.
 */
#include "zarn/host/commands/allocation_decisions/prices.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "zarn/core/text/unicode.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

using RefreshClock = std::chrono::steady_clock;

// A week back reaches past a weekend or a holiday to an earlier trading day.
constexpr long long kWindowDays = 7;

// A close this many times above or below the symbol's last good price is a
// fault of the answer, not a move of the market (a split stays well inside).
constexpr double kFarFromLastGood = 50;

// ON CONFLICT needs a unique key over symbol and as_of_date. Fetching the same day again replaces
// its price and renews fetched_at instead of adding a row.
constexpr std::string_view kUpsertClose =
    "INSERT INTO counterfactual_prices (symbol, as_of_date, price) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(symbol, as_of_date) DO UPDATE SET price = excluded.price, "
    "fetched_at = CURRENT_TIMESTAMP";

// The last close of the week ending today, or nothing when the week has none.
std::optional<FetchedPrice> last_close(const std::string& symbol, text::Date today,
                                       std::chrono::milliseconds time_left,
                                       const ChartFetch& fetch) {
  const std::vector<ChartClose> closes =
      fetch(symbol, text::add_days(today, -kWindowDays), today, time_left);
  if (closes.empty()) return std::nullopt;
  // This relies on the closes being listed oldest first. The date kept is the close's own, so a
  // price fetched on a Sunday can be dated the Friday before.
  return FetchedPrice{symbol, text::format_date(closes.back().date), closes.back().close};
}

// What the symbol was last worth to the program: its newest stored close, else
// the price its positions file gave.
std::optional<double> last_good_price(db::Connection& conn, const std::string& symbol) {
  if (const auto close = conn.query_optional<double>(
          "SELECT price FROM counterfactual_prices WHERE symbol = ?1 AND price > 0 "
          "ORDER BY as_of_date DESC LIMIT 1",
          {symbol}, [](const db::Row& r) { return r.get_double(0); })) {
    return close;
  }
  // The nested optional stands for "no row" outside and "no value" inside; value_or folds both
  // into one empty result.
  return conn
      .query_optional<std::optional<double>>(
          "SELECT current_price FROM market_data WHERE symbol = ?1 AND current_price > 0", {symbol},
          [](const db::Row& r) { return r.get_opt_double(0); })
      .value_or(std::nullopt);
}

void check_near_last_good(db::Connection& conn, const FetchedPrice& p) {
  const std::optional<double> last = last_good_price(conn, p.symbol);
  if (!last) return;
  const double ratio = p.price / *last;
  // With a last good price of 100, a close of 5100 (ratio 51) or 1 (ratio 0.01) is refused. Zero,
  // negative and NaN closes fail this test too, so they also reach the throw.
  if (ratio <= kFarFromLastGood && ratio >= 1 / kFarFromLastGood) return;
  throw AppError::message(fmt::format(
      "Yahoo Finance answered a close of {} for {} on {}, far from its last good price of {}, so "
      "its prices were not used",
      p.price, p.symbol, p.as_of_date, *last));
}

// The check must come before the write: once stored, the new close could itself be read back as
// the last good price and be compared with itself.
void upsert_close(db::Connection& conn, const FetchedPrice& p) {
  check_near_last_good(conn, p);
  conn.execute(kUpsertClose, {p.symbol, p.as_of_date, p.price});
}

// Writes the close only; the symbol's current price in market_data stays as it was.
void store_counterfactual_price(ConnectionManager& mgr, std::optional<DataSource> source,
                                const FetchedPrice& p) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) { upsert_close(conn, p); });
}

void store_refreshed_price(ConnectionManager& mgr, std::optional<DataSource> source,
                           const FetchedPrice& p) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    upsert_close(conn, p);
    // Reached only when the close passed the check, so a refused one leaves the current price
    // alone. A symbol without a market_data row gets none here.
    conn.execute(
        "UPDATE market_data SET current_price = ?1, last_updated = CURRENT_TIMESTAMP "
        "WHERE symbol = ?2",
        {p.price, p.symbol});
  });
}

// DISTINCT gives a symbol sold in several decisions one entry, so no two workers ask for the same
// one.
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

// The outcome of one symbol: nothing while it succeeded, else its failure.
using SymbolOutcome = std::optional<std::string>;

SymbolOutcome refresh_one(ConnectionManager& mgr, std::optional<DataSource> source,
                          const std::string& symbol, text::Date today,
                          std::chrono::milliseconds time_left, const ChartFetch& fetch) {
  // An exception leaving a thread's function would end the program, so it is turned into the
  // symbol's failure text here.
  try {
    const std::optional<FetchedPrice> price = last_close(symbol, today, time_left, fetch);
    if (!price) return "no prices returned";
    store_refreshed_price(mgr, source, *price);
    return std::nullopt;
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The {:g} format drops needless zeros: 60000 ms reads "60 s" and 1500 ms reads "1.5 s".
std::string not_asked_text(std::chrono::milliseconds deadline) {
  return fmt::format(
      "Yahoo Finance request not sent: the refresh reached its deadline of {:g} s before this "
      "symbol's turn",
      static_cast<double>(deadline.count()) / 1000);
}

}  // namespace

FetchedPrice fetch_current_price(ConnectionManager& mgr, std::string_view symbol,
                                 std::optional<DataSource> source, text::Date today,
                                 const ChartFetch& fetch) {
  // Cleaned before both the fetch and the store, so " abc " and "ABC" share the same rows.
  const std::string cleaned = text::to_upper(text::trim(symbol));
  if (cleaned.empty()) throw AppError::message("symbol required");
  const std::optional<FetchedPrice> price = last_close(cleaned, today, kPriceRequestTime, fetch);
  if (!price) throw AppError::message("No prices returned for " + cleaned);
  store_counterfactual_price(mgr, source, *price);
  return *price;
}

PriceRefreshResult refresh_decision_source_prices(ConnectionManager& mgr,
                                                  std::optional<DataSource> source,
                                                  text::Date today, const ChartFetch& fetch,
                                                  const RefreshBounds& bounds,
                                                  RefreshProgressBoard* progress) {
  PriceRefreshResult result;
  result.symbols_attempted = list_decision_source_symbols(mgr, source);
  const std::vector<std::string>& symbols = result.symbols_attempted;
  // The time starts after the symbols are read, on a steady clock that changes to the system time
  // don't move.
  const RefreshClock::time_point deadline = RefreshClock::now() + bounds.deadline;
  // Each slot starts as "not asked", so symbols the workers never reach already carry their
  // failure text.
  std::vector<SymbolOutcome> outcomes(symbols.size(), not_asked_text(bounds.deadline));
  RefreshProgressBoard unread;
  RefreshProgressBoard& board = progress != nullptr ? *progress : unread;
  board.start(static_cast<std::int64_t>(symbols.size()));
  // Calls finish() on every way out, exceptions included. Declared after `unread`, it is destroyed
  // first, while the board still exists.
  const std::unique_ptr<RefreshProgressBoard, void (*)(RefreshProgressBoard*)> ended(
      &board, [](RefreshProgressBoard* b) { b->finish(); });

  // Each worker takes the next symbol not yet asked, until none is left or the
  // deadline has passed; a symbol's outcome is written by its worker alone.
  std::atomic<std::size_t> next{0};
  // What the workers' steps wrote, told to this thread's call at the end.
  std::mutex written_mutex;
  std::set<std::string> written;
  const auto work = [&] {
    WrittenTables mine;
    const auto hand_over = [&] {
      const std::lock_guard lock(written_mutex);
      written.insert(mine.tables().begin(), mine.tables().end());
    };
    // The atomic increment gives each index to one worker. `fetch` and `mgr` are used by several
    // threads at once.
    for (std::size_t i = next++; i < symbols.size(); i = next++) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RefreshClock::now());
      // The index just taken is given up too, and its slot keeps the preset text.
      if (left <= std::chrono::milliseconds::zero()) break;
      // With 15 s left before the deadline, a request gets 15 s instead of the full 30.
      outcomes[i] =
          refresh_one(mgr, source, symbols[i], today, std::min(left, kPriceRequestTime), fetch);
      board.step();
    }
    hand_over();
  };
  {
    std::vector<std::jthread> workers;
    // An at_once of 0 counts as 1, and there are never more workers than symbols: 4 at once for 2
    // symbols starts 2, and no symbols start none.
    const std::size_t count = std::min(std::max<std::size_t>(bounds.at_once, 1), symbols.size());
    // The jthreads join when this block ends, so `written` and `outcomes` can be read below
    // without a lock.
    for (std::size_t w = 0; w < count; ++w) workers.emplace_back(work);
  }
  WrittenTables::gather(written);

  // Walking the slots by index keeps both lists in symbol order, whichever worker finished first.
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (outcomes[i]) {
      result.symbols_failed.emplace_back(symbols[i], *outcomes[i]);
    } else {
      result.symbols_succeeded.push_back(symbols[i]);
    }
  }
  result.completed_at = text::rfc3339_utc(std::chrono::system_clock::now());
  return result;
}

}  // namespace zarn::host::commands
