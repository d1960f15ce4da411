/*
 * Compares what a decision's money is worth now with what it would be worth had the source
 * holdings been kept. Both public functions open a read connection and hand it to
 * counterfactual_of, for one decision or for each confirmed one. That function prices the sources
 * first, then values the destination, as securities or as idle cash, and takes the difference only
 * when both sides are known. A missing price leaves a value empty instead of counting as zero, and
 * sources without one are listed in price_needed_symbols.
 */
#include "zarn/host/commands/allocation_decisions/counterfactual.hpp"

#include <algorithm>
#include <cmath>

#include "zarn/host/commands/allocation_decisions/proposal_records.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// One destination trade of a decision: the whole trade's quantity and amount, and the part of the
// amount credited to this decision.
struct DestinationLeg {
  double quantity = 0;
  double amount = 0;
  double amount_attributed = 0;
  std::optional<double> current_price;
};

struct StoredClose {
  double price = 0;
  std::optional<std::string> fetched_at;
};

// The symbol's newest stored close and when it was fetched.
std::optional<StoredClose> newest_close(db::Connection& conn, const std::string& symbol) {
  return conn.query_optional<StoredClose>(
      "SELECT price, strftime('%Y-%m-%dT%H:%M:%S+00:00', fetched_at) FROM counterfactual_prices "
      "WHERE symbol = ?1 ORDER BY as_of_date DESC LIMIT 1",
      {symbol}, [](const db::Row& r) { return StoredClose{r.get_double(0), r.get_opt_text(1)}; });
}

// A held symbol's market price; a NULL price there counts as none.
std::optional<double> held_price(db::Connection& conn, const std::string& symbol) {
  // The outer optional is empty when no row matches, the inner one when the price is NULL;
  // value_or folds both into nullopt. The join makes a symbol that has market data but is not in
  // holdings count as unpriced here.
  return conn
      .query_optional<std::optional<double>>(
          "SELECT m.current_price FROM market_data m JOIN holdings h ON h.symbol = m.symbol "
          "WHERE m.symbol = ?1 LIMIT 1",
          {symbol}, [](const db::Row& r) { return r.get_opt_double(0); })
      .value_or(std::nullopt);
}

// Values the decision's share of its destination trades. No legs, or a single leg without a price,
// gives nullopt, so a partial sum is not taken for the whole.
std::optional<double> security_value(const std::vector<DestinationLeg>& legs) {
  if (legs.empty()) return std::nullopt;
  double total = 0;
  for (const DestinationLeg& leg : legs) {
    if (!leg.current_price) return std::nullopt;
    // Avoids dividing by zero below. The price check comes first, so even a leg with amount 0
    // needs a price.
    if (leg.amount == 0) continue;
    // Only the attributed fraction of the shares counts: 10 shares bought for -2000 with 500
    // attributed, at a price of 250, give 10 * (500 / 2000) * 250 = 625.
    total += std::abs(leg.quantity) * (leg.amount_attributed / std::abs(leg.amount)) *
             *leg.current_price;
  }
  return total;
}

CounterfactualResult counterfactual_of(db::Connection& conn, std::int64_t decision_id,
                                       text::Date today) {
  CounterfactualResult result;
  result.decision_id = decision_id;
  const auto [type, idle_start] =
      conn.query_row<std::pair<std::string, std::optional<std::string>>>(
          "SELECT COALESCE(destination_type, 'security'), idle_start FROM allocation_decisions "
          "WHERE id = ?1",
          {decision_id},
          [](const db::Row& r) { return std::pair{r.get_text(0), r.get_opt_text(1)}; });
  result.destination_type = type;

  // A leg whose trade amount is 0 adds no shares but still its capital.
  result.sources = conn.query_all<CounterfactualSourceRow>(
      "SELECT t.symbol, SUM(t.quantity * (l.amount_attributed / NULLIF(t.amount, 0))) "
      "AS attributed_shares, SUM(l.amount_attributed) AS attributed_capital "
      "FROM allocation_decision_legs l JOIN transactions t ON t.id = l.transaction_id "
      "WHERE l.decision_id = ?1 AND l.role = 'source' GROUP BY t.symbol",
      {decision_id}, [](const db::Row& r) {
        CounterfactualSourceRow row;
        row.symbol = r.get_text(0);
        // SUM skips NULLs and is itself NULL when every leg's amount is 0, which gives 0 shares
        // here. The sign goes only after summing: -20 shares for 1000 with 500 attributed sum to
        // -10 and become 10.
        row.attributed_shares = std::abs(r.get_opt_double(1).value_or(0));
        row.attributed_capital = r.get_opt_double(2).value_or(0);
        return row;
      });
  for (CounterfactualSourceRow& row : result.sources) {
    // The held price first, else the newest stored close.
    const std::optional<StoredClose> close = newest_close(conn, row.symbol);
    row.current_price = held_price(conn, row.symbol);
    if (!row.current_price && close) row.current_price = close->price;
    // Tells when the stored close was fetched, also where the held price is the one used.
    if (close) row.price_fetched_at = close->fetched_at;
    if (row.current_price) {
      row.counterfactual_value = *row.current_price * row.attributed_shares;
    } else {
      row.price_needed = true;
      result.price_needed_symbols.push_back(row.symbol);
    }
  }

  const std::vector<DestinationLeg> destinations = conn.query_all<DestinationLeg>(
      "SELECT t.symbol, t.quantity, t.amount, l.amount_attributed, m.current_price "
      "FROM allocation_decision_legs l JOIN transactions t ON t.id = l.transaction_id "
      "LEFT JOIN market_data m ON m.symbol = t.symbol "
      "WHERE l.decision_id = ?1 AND l.role = 'destination'",
      {decision_id}, [](const db::Row& r) {
        return DestinationLeg{r.get_double(1), r.get_double(2), r.get_double(3),
                              r.get_opt_double(4)};
      });

  std::optional<double> counterfactual_total;
  // Without sources the total stays unknown instead of 0. An empty price_needed_symbols means that
  // each row got a value in the loop above, which makes the dereference below valid.
  if (!result.sources.empty() && result.price_needed_symbols.empty()) {
    double total = 0;
    for (const CounterfactualSourceRow& row : result.sources) total += *row.counterfactual_value;
    counterfactual_total = total;
  }

  // Cash is worth the capital taken from the sources, so destination legs play no part. Other
  // types, including a NULL read as security, are valued by their legs.
  if (type == "cash") {
    const std::int64_t days = idle_start ? days_between(*idle_start, text::format_date(today)) : 0;
    // An idle start after today counts as 0 days, not as a negative number.
    result.days_open = std::max<std::int64_t>(days, 0);
    double capital = 0;
    for (const CounterfactualSourceRow& row : result.sources) capital += row.attributed_capital;
    if (!result.sources.empty() && capital > 0) result.actual_value = capital;
  } else {
    result.actual_value = security_value(destinations);
  }

  if (result.actual_value && counterfactual_total) {
    const double delta = *result.actual_value - *counterfactual_total;
    result.decision_delta = delta;
    // The percentage needs a positive base: 1100 against 1000 gives a delta of 100 and 10 percent,
    // while against a total of 0 only the delta is set.
    if (*counterfactual_total > 0) {
      result.decision_delta_percent = delta / *counterfactual_total * 100;
    }
  }
  return result;
}

}  // namespace

CounterfactualResult get_counterfactual(ConnectionManager& mgr, std::int64_t decision_id,
                                        std::optional<DataSource> source, text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    return counterfactual_of(conn, decision_id, today);
  });
}

std::vector<CounterfactualResult> get_counterfactuals(ConnectionManager& mgr,
                                                      std::optional<DataSource> source,
                                                      text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // The ids are read in full before the loop runs further queries on the same connection.
    // Results keep this id order, and decisions of another status are left out.
    const std::vector<std::int64_t> ids = conn.query_all<std::int64_t>(
        "SELECT id FROM allocation_decisions WHERE status = 'confirmed' ORDER BY id", {},
        [](const db::Row& r) { return r.get_i64(0); });
    std::vector<CounterfactualResult> out;
    out.reserve(ids.size());
    for (const std::int64_t id : ids) out.push_back(counterfactual_of(conn, id, today));
    return out;
  });
}

}  // namespace zarn::host::commands
