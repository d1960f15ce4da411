/*
 * Replays the plan's cash movements and trades in date order and records what a broker would have
 * on file. run_ledger feeds the events to LedgerRun, whose apply overloads update the account's
 * book and append a history row, and takes a positions snapshot on the export days in between.
 * Trades and snapshots are priced from the same market. A plan that trades on a weekend, sells
 * more than is held or overdraws an account by a trade stops with a logic_error.
 */
#include "ledger.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "calendar.hpp"
#include "plan.hpp"

namespace zarn::demo {

namespace {

// cost is the total paid for the quantity held, not a price per unit.
struct Position {
  double quantity = 0;
  double cost = 0;
};

struct AccountBook {
  const Account* account = nullptr;
  double cash = 0;
  std::map<std::string, Position, std::less<>> positions;  // in symbol order
};

const Security& security(std::string_view symbol) {
  for (const Security& s : securities()) {
    if (s.symbol == symbol) return s;
  }
  throw std::logic_error("unknown demo symbol " + std::string(symbol));
}

double round_to(double v, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(v * scale) / scale;
}

// Market::close would quietly answer a weekend with the last close before it, so a wrong plan date
// has to be caught here.
void require_market_day(text::Date day) {
  if (!is_market_day(day)) {
    throw std::logic_error("demo plan date is no market day: " + text::format_date(day));
  }
}

class LedgerRun {
 public:
  explicit LedgerRun(const Market& market) : market_(market) {
    for (const Account& a : accounts()) {
      books_[std::string(a.id)] = AccountBook{&a, a.opening_cash, {}};
    }
    // The accounts are in place by now; at() throws if an opening names one that is not.
    for (const Opening& o : openings()) {
      books_.at(std::string(o.account)).positions[std::string(o.symbol)] =
          Position{o.quantity, o.quantity * o.cost_per_unit};
    }
  }

  void apply(const CashMovement& m) {
    require_market_day(m.date);
    AccountBook& book = books_.at(std::string(m.account));
    // A movement still in processing leaves the cash alone, and its history row carries no
    // balance.
    if (!m.processing) book.cash = round_to(book.cash + m.amount, 2);
    ledger_.history[std::string(m.account)].push_back(HistoryRow{
        .run_date = m.date,
        .action = std::string(m.action),
        .symbol = {},
        .description = "No Description",
        .price = 0,
        .quantity = 0,
        .amount = m.amount,
        .cash_balance = m.processing ? std::nullopt : std::optional<double>(book.cash),
        .settlement_date = m.date,
    });
  }

  void apply(const Trade& t) {
    require_market_day(t.date);
    AccountBook& book = books_.at(std::string(t.account));
    const Security& s = security(t.symbol);
    const double price = market_.close(t.symbol, t.date);
    // Adds an empty position when the symbol is not held yet.
    Position& held = book.positions[std::string(t.symbol)];
    // shares is the default, sell_all overrides it and a nonzero dollars overrides both. With 1000
    // dollars at 33.33 the quantity is 30.003 and the amount below is -1000.00: a buy is positive
    // in quantity and negative in amount.
    double quantity = t.shares;
    if (t.sell_all) quantity = -held.quantity;
    if (t.dollars != 0) quantity = round_to(t.dollars / price, 3);
    // The small allowance keeps floating-point residue from failing a sale of the full holding.
    if (held.quantity + quantity < -1e-9) {
      throw std::logic_error("demo plan sells more " + std::string(t.symbol) + " than held");
    }
    const double amount = round_to(-quantity * price, 2);
    if (quantity > 0) {
      held.cost += -amount;
    } else {
      // A sale takes out cost in proportion, using the quantity before it is updated below:
      // selling 25 of 100 units that cost 5000 removes 1250 and leaves 3750.
      held.cost -= held.cost * (-quantity / held.quantity);
    }
    held.quantity = round_to(held.quantity + quantity, 3);
    book.cash = round_to(book.cash + amount, 2);
    if (book.cash < 0) throw std::logic_error("demo plan overdraws " + std::string(t.account));
    const std::string verb = quantity > 0 ? "YOU BOUGHT" : "YOU SOLD";
    ledger_.history[std::string(t.account)].push_back(HistoryRow{
        .run_date = t.date,
        .action = fmt::format("{} {} ({}) (Cash)", verb, s.description, s.symbol),
        .symbol = std::string(s.symbol),
        .description = std::string(s.description),
        .price = price,
        .quantity = quantity,
        .amount = amount,
        .cash_balance = book.cash,
        .settlement_date = next_market_day(t.date),
    });
  }

  void record_export(text::Date day) {
    PositionsExport out{day, {}};
    for (const Account& a : accounts()) {
      const AccountBook& book = books_.at(std::string(a.id));
      // Cash is shown as a money market holding at a price of 1, and the row is written even when
      // it is zero.
      out.rows.push_back(
          PositionRow{std::string(a.id), std::string(a.name), std::string(kMoneyMarket),
                      std::string(security(kMoneyMarket).description), book.cash, 1, 0, true});
      for (const auto& [symbol, held] : book.positions) {
        // A position sold in full stays in the map with quantity 0 and gets no row.
        if (held.quantity <= 0) continue;
        out.rows.push_back(PositionRow{std::string(a.id), std::string(a.name), symbol,
                                       std::string(security(symbol).description), held.quantity,
                                       market_.close(symbol, day), held.cost, false});
      }
    }
    ledger_.exports.push_back(std::move(out));
  }

  // Moves the ledger out, so it has to be the last call on a run.
  Ledger finish() { return std::move(ledger_); }

 private:
  const Market& market_;
  std::map<std::string, AccountBook, std::less<>> books_;
  Ledger ledger_;
};

using Event = std::variant<const CashMovement*, const Trade*>;

text::Date date_of(const Event& e) {
  return std::visit([](const auto* x) { return x->date; }, e);
}

// The plan's events by date; on one day the cash arrives before it is spent.
std::vector<Event> events_in_order() {
  std::vector<Event> out;
  for (const CashMovement& m : cash_movements()) out.emplace_back(&m);
  for (const Trade& t : trades()) out.emplace_back(&t);
  // index() is 0 for a cash movement and 1 for a trade. The stable sort keeps events of the same
  // day and kind in plan order.
  std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) {
    if (date_of(a) != date_of(b)) return date_of(a) < date_of(b);
    return a.index() < b.index();
  });
  return out;
}

}  // namespace

Ledger run_ledger(const Market& market) {
  LedgerRun run(market);
  const std::vector<Event> events = events_in_order();
  auto next = events.begin();
  // next carries over between calls, so no event is applied twice. The end day is included, so an
  // export shows that day's trades.
  const auto play_until = [&](text::Date end) {
    for (; next != events.end() && date_of(*next) <= end; ++next) {
      std::visit([&](const auto* x) { run.apply(*x); }, *next);
    }
  };
  // Relies on ascending days: an earlier day after a later one would get a snapshot with trades
  // from its future.
  for (const text::Date day : export_days()) {
    play_until(day);
    run.record_export(day);
  }
  // Events after the last export still have to reach the history.
  play_until(last_day());
  return run.finish();
}

}  // namespace zarn::demo
