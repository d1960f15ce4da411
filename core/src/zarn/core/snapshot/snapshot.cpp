/*
 * Writes dated snapshots of the portfolio and reads them back, each split into in-market and
 * ballast value. Rows come either from the current holdings or from parsed positions, one per
 * symbol, and both ways end in write_snapshot. On reading, list_snapshots gives the split as
 * stored, while find_snapshot and compare_snapshots pass through split_by_current_categories,
 * which classes the stored rows afresh. The cash-like symbols and the category words decide what
 * is ballast in writing and reading alike.
 */
#include "zarn/core/snapshot/snapshot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "zarn/core/error.hpp"
#include "zarn/core/holding_cost.hpp"
#include "zarn/core/pending_activity.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn {

namespace {

// The most by which a snapshot's rows may miss its stored total and still count as making it up;
// it absorbs the rounding of summed doubles.
constexpr double kHalfCent = 0.005;

// summary_of reads these columns by position, so the two must change together.
constexpr std::string_view kSummaryColumns =
    "SELECT snapshot_id, snapshot_date, total_value, in_market_value, ballast_value, "
    "num_holdings FROM portfolio_snapshots";

SnapshotSummary summary_of(const db::Row& row) {
  return SnapshotSummary{row.get_i64(0),    row.get_text(1),   row.get_double(2),
                         row.get_double(3), row.get_double(4), row.get_i32(5)};
}

std::string by_id_sql() {
  return fmt::format("{} WHERE snapshot_id = ?1", kSummaryColumns);
}

// For ids expected to exist: unlike find_snapshot, it has no empty result to return. The split is
// the one today's categories give, not the stored one.
SnapshotSummary load_snapshot(db::Connection& conn, std::int64_t id) {
  SnapshotSummary snapshot = conn.query_row<SnapshotSummary>(by_id_sql(), {id}, summary_of);
  split_by_current_categories(conn, std::span(&snapshot, 1));
  return snapshot;
}

// Matches a word anywhere in the lowercased name, so "Corporate Bonds" is ballast through "bond".
// "treasuries" has its own entry because "treasury" is not part of it.
bool is_ballast_category(std::string_view category) {
  static constexpr std::array<std::string_view, 5> kWords = {"money market", "bond", "treasury",
                                                             "treasuries", "cash"};
  const std::string lower = text::to_lower(category);
  for (const std::string_view word : kWords) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// Writes the snapshot's holding rows under the id stored for `date`, after
// dropping any rows an earlier snapshot of that date left.
std::int64_t write_holding_rows(db::Connection& conn, std::string_view date,
                                std::span<const HoldingSnapshotRow> rows) {
  // The id is looked up by date because SQLite's last insert id does not change when the upsert
  // only updated an existing row.
  const std::int64_t id = conn.query_row<std::int64_t>(
      "SELECT snapshot_id FROM portfolio_snapshots WHERE snapshot_date = ?1", {date},
      [](const db::Row& row) { return row.get_i64(0); });
  // Without this, a symbol sold since the earlier snapshot of the same date would keep its old row
  // beside the new ones.
  conn.execute("DELETE FROM holding_history WHERE snapshot_id = ?1", {id});
  // Should a symbol come twice in the rows, OR REPLACE keeps the later one, as (snapshot_id,
  // symbol) is unique. The closing 0 marks the cost basis as not approximate.
  db::Statement insert = conn.prepare(
      "INSERT OR REPLACE INTO holding_history (snapshot_id, symbol, total_value, "
      "gain_loss_dollar, gain_loss_percent, quantity, current_price, category, "
      "account_positions, cost_basis, is_cost_basis_approximate) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0)");
  for (const HoldingSnapshotRow& r : rows) {
    // SQLite refuses to bind values to a statement that has been stepped and not reset.
    insert.reset();
    insert.bind({id, r.symbol, r.total_value, db::to_value(r.gain_loss_dollar),
                 db::to_value(r.gain_loss_percent), db::to_value(r.quantity),
                 db::to_value(r.current_price), db::to_value(r.category), r.account_positions,
                 db::to_value(r.cost_basis)});
    insert.step();
  }
  return id;
}

// The snapshot row (updated in place, keeping its id, when the date already
// has one) and its holding rows, all or nothing.
CreatedSnapshot write_snapshot(db::Connection& conn, std::string_view date,
                               std::span<const HoldingSnapshotRow> rows) {
  const auto [in_market, ballast] = split_in_market_ballast(rows, load_cashlike_symbols(conn));
  // Taken as the sum of the two parts, so the stored total and split agree from the start.
  const double total = in_market + ballast;
  const auto count = static_cast<std::int32_t>(rows.size());

  db::Savepoint savepoint(conn, "snapshot_write");
  conn.execute(
      "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
      "ballast_value, num_holdings) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(snapshot_date) DO UPDATE SET total_value = ?2, in_market_value = ?3, "
      "ballast_value = ?4, num_holdings = ?5, updated_at = CURRENT_TIMESTAMP",
      {date, total, in_market, ballast, std::int64_t{count}});
  const std::int64_t id = write_holding_rows(conn, date, rows);
  savepoint.commit();
  return CreatedSnapshot{id, std::string(date), total, in_market, ballast, count};
}

// A symbol of which no holding has a cost has no cost and no gain to store.
void forget_unknown_gain(HoldingSnapshotRow& row, bool has_cost) {
  // Cash passes through here even without a cost, because its gain is known to be none.
  if (!gain_unknown(row.symbol, has_cost)) return;
  row.cost_basis.reset();
  row.gain_loss_dollar.reset();
  row.gain_loss_percent.reset();
}

// The rows the portfolio lists, so a snapshot's total is the one it shows.
std::vector<HoldingSnapshotRow> listed_holding_rows(db::Connection& conn) {
  return conn.query_all<HoldingSnapshotRow>(
      fmt::format("SELECT symbol, description, category, total_value, total_gain_loss, "
                  "gain_loss_percent, total_quantity, current_price, num_accounts, "
                  "total_cost_basis, (SELECT count(h.cost_basis) FROM holdings h "
                  "WHERE h.symbol = portfolio_summary.symbol) FROM portfolio_summary "
                  "WHERE {} ORDER BY total_value DESC",
                  kListedRowsCondition),
      {}, [](const db::Row& row) {
        HoldingSnapshotRow r{row.get_text(0),       row.get_opt_text(2), row.get_double(3),
                             row.get_double(4),     row.get_double(5),   row.get_opt_double(6),
                             row.get_opt_double(7), row.get_i32(8),      row.get_opt_double(9)};
        // The view shows a missing cost as 0, so the count of costs in holdings is what tells a
        // real 0 from none. With a cost in one of two accounts the count is 1, and the row keeps
        // its sums.
        forget_unknown_gain(r, row.get_i64(10) > 0);
        return r;
      });
}

// Ballast: a symbol on the cash-like list, or a category that names a reserve.
bool is_ballast(const HoldingSnapshotRow& row, const std::set<std::string>& cashlike) {
  return cashlike.contains(row.symbol) || (row.category && is_ballast_category(*row.category));
}

// Two empty cases become one: an unknown symbol gives an empty outer optional, a NULL category an
// empty inner one, and value_or turns both into no category.
std::optional<std::string> category_of(db::Connection& conn, std::string_view symbol) {
  try {
    return conn
        .query_optional<std::optional<std::string>>(
            "SELECT category FROM symbols WHERE symbol = ?1", {symbol},
            [](const db::Row& row) { return row.get_opt_text(0); })
        .value_or(std::nullopt);
  } catch (const db::Error&) {
    // A category that cannot be read only loses the symbol its category.
    return std::nullopt;
  }
}

}  // namespace

// Makes a modifier for SQLite's date(): 30 gives "-30 days".
std::string days_back_modifier(std::int32_t days) {
  return fmt::format("-{} days", days);
}

// The window includes its first day: with today at 2024-03-31 and 30 days, snapshots from
// 2024-03-01 on are listed. Each split is as stored; a caller who wants today's classes passes the
// list to split_by_current_categories.
std::vector<SnapshotSummary> list_snapshots(db::Connection& conn, std::optional<std::int32_t> days,
                                            text::Date today) {
  return translate_db_errors([&] {
    if (!days) {
      return conn.query_all<SnapshotSummary>(
          fmt::format("{} ORDER BY snapshot_date DESC", kSummaryColumns), {}, summary_of);
    }
    return conn.query_all<SnapshotSummary>(
        fmt::format("{} WHERE snapshot_date >= date(?1, ?2) ORDER BY snapshot_date DESC",
                    kSummaryColumns),
        {text::format_date(today), days_back_modifier(*days)}, summary_of);
  });
}

std::optional<SnapshotSummary> find_snapshot(db::Connection& conn, std::int64_t snapshot_id) {
  return translate_db_errors([&] {
    std::optional<SnapshotSummary> snapshot =
        conn.query_optional<SnapshotSummary>(by_id_sql(), {snapshot_id}, summary_of);
    if (snapshot) split_by_current_categories(conn, std::span(&*snapshot, 1));
    return snapshot;
  });
}

// Changes only the structs passed in, not the database. It first classes each symbol in symbols,
// then sums each snapshot's history rows by class and replaces the split where those rows account
// for the total.
void split_by_current_categories(db::Connection& conn, std::span<SnapshotSummary> snapshots) {
  translate_db_errors([&] {
    if (snapshots.empty()) return;
    const std::set<std::string> cashlike = load_cashlike_symbols(conn);
    std::map<std::string, bool, std::less<>> ballast_categories;
    // The cash-like list wins over the category. The verdict on a category is remembered, as many
    // symbols share one and the word search would otherwise run for each.
    const auto is_ballast = [&](std::string_view symbol, std::optional<std::string_view> category) {
      if (cashlike.contains(std::string(symbol))) return true;
      if (!category) return false;
      auto known = ballast_categories.find(*category);
      if (known == ballast_categories.end()) {
        known = ballast_categories.emplace(*category, is_ballast_category(*category)).first;
      }
      return known->second;
    };
    // Each listed symbol as its category now classes it.
    std::map<std::string, bool, std::less<>> ballast_symbols;
    conn.for_each_row("SELECT symbol, category FROM symbols", {}, [&](const db::Row& row) {
      const std::optional<std::string> category = row.get_opt_text(1);
      std::string symbol = row.get_text(0);
      const bool ballast = is_ballast(symbol, category);
      ballast_symbols.emplace(std::move(symbol), ballast);
    });

    // The rows of the listed snapshots only, each snapshot's in the index's
    // order: the snapshots of a window need not be neighbours by id (a month
    // imported late has a late id). A symbol no longer listed is classed by
    // the category stored with its row.
    db::CachedStatement rows = conn.prepare_cached(
        "SELECT symbol, total_value, category FROM holding_history WHERE snapshot_id = ?1");
    for (SnapshotSummary& snapshot : snapshots) {
      // One statement serves all snapshots, so it must be reset before the next id is bound.
      rows->reset();
      rows->bind_at(1, snapshot.snapshot_id);
      bool has_rows = false;
      double in_market = 0;
      double ballast = 0;
      while (rows->step()) {
        const db::Row row = rows->row();
        const std::string_view symbol = row.get_text_view(0);
        const auto listed = ballast_symbols.find(symbol);
        const bool is_ballast_row = listed != ballast_symbols.end()
                                        ? listed->second
                                        : is_ballast(symbol, row.get_opt_text_view(2));
        (is_ballast_row ? ballast : in_market) += row.get_double(1);
        has_rows = true;
      }
      // A snapshot without rows keeps its stored split.
      if (!has_rows) continue;
      // Rows adding up to 9999.998 against a total of 10000 pass; rows that add up to 9950 do not,
      // and that snapshot keeps its stored split, as nothing says where the other 50 belongs.
      const bool rows_make_up_total =
          std::abs(in_market + ballast - snapshot.total_value) <= kHalfCent;
      if (!rows_make_up_total) continue;
      snapshot.ballast_value = ballast;
      // Taken from the stored total rather than from in_market, so the two parts add up to the
      // total shown. With 10000 stored, 3000 in ballast and 6999.998 summed, this gives 7000.
      snapshot.in_market_value = snapshot.total_value - ballast;
    }
  });
}

std::vector<SnapshotHolding> load_holding_history(db::Connection& conn, std::int64_t snapshot_id) {
  return translate_db_errors([&] {
    return conn.query_all<SnapshotHolding>(
        "SELECT symbol, total_value, gain_loss_dollar, gain_loss_percent, quantity, "
        "current_price, category, account_positions FROM holding_history "
        "WHERE snapshot_id = ?1 ORDER BY total_value DESC",
        {snapshot_id}, [](const db::Row& row) {
          SnapshotHolding holding{row.get_text(0),       row.get_double(1),
                                  row.get_opt_double(2), row.get_opt_double(3),
                                  row.get_opt_double(4), row.get_opt_double(5),
                                  row.get_opt_text(6),   row.get_opt_i32(7)};
          // Neither flag is stored; both follow from the symbol.
          holding.pending = holding.symbol == kPendingActivitySymbol;
          holding.cash = is_cash_position(holding.symbol);
          return holding;
        });
  });
}

// Both sides are split by today's categories, so recategorising a symbol between the two dates
// does not look like money moving between in-market and ballast. Going from 8000 to 10000 gives 25
// percent; a start of 0 or less gives 0, as there is no base to divide by.
PortfolioChanges compare_snapshots(db::Connection& conn, std::int64_t old_id, std::int64_t new_id) {
  return translate_db_errors([&] {
    const SnapshotSummary from = load_snapshot(conn, old_id);
    const SnapshotSummary to = load_snapshot(conn, new_id);
    const double change = to.total_value - from.total_value;
    return PortfolioChanges{
        from.snapshot_date,
        to.snapshot_date,
        change,
        from.total_value > 0 ? change / from.total_value * 100.0 : 0.0,
        to.in_market_value - from.in_market_value,
        to.ballast_value - from.ballast_value,
        from,
        to,
    };
  });
}

// Records the holdings as they stand now, whatever the date says, and replaces the snapshot that
// date may already have.
std::optional<CreatedSnapshot> create_snapshot_from_holdings(db::Connection& conn,
                                                             std::string_view date) {
  return translate_db_errors([&]() -> std::optional<CreatedSnapshot> {
    const std::vector<HoldingSnapshotRow> rows = listed_holding_rows(conn);
    // A snapshot of nothing would read as a loss of everything in every later change.
    if (rows.empty()) return std::nullopt;
    return write_snapshot(conn, date, rows);
  });
}

// Lists each ballast holding with the reasons for it: the first flag says that its category
// matched, the second that the cash-like list names it. At least one is true, and both can be.
std::vector<CashLikeHolding> cashlike_holdings(db::Connection& conn) {
  return translate_db_errors([&] {
    const std::set<std::string> cashlike = load_cashlike_symbols(conn);
    std::vector<CashLikeHolding> out;
    for (const HoldingSnapshotRow& row : listed_holding_rows(conn)) {
      if (!is_ballast(row, cashlike)) continue;
      out.push_back({row.symbol, row.category && is_ballast_category(*row.category),
                     cashlike.contains(row.symbol)});
    }
    return out;
  });
}

// Folds the entries of each symbol into one row, then fills in what needs the whole row before
// writing. With foreign keys on, each symbol must already be in symbols, or its history row is
// refused.
CreatedSnapshot create_snapshot_from_positions(db::Connection& conn, std::string_view date,
                                               const csv_import::PositionMap& positions) {
  return translate_db_errors([&] {
    // The map is ordered by (symbol, account), so a symbol's entries are
    // adjacent and visited in account order: a symbol held in several
    // accounts takes the gain percent of its last account.
    std::vector<HoldingSnapshotRow> rows;
    for (const auto& [key, p] : positions) {
      // Comparing with the last row alone is enough because equal symbols are adjacent: ABC in
      // accounts A and B starts one row and adds to it once.
      if (rows.empty() || rows.back().symbol != key.first) {
        HoldingSnapshotRow row;
        row.symbol = key.first;
        row.quantity = 0.0;
        rows.push_back(std::move(row));
      }
      HoldingSnapshotRow& row = rows.back();
      row.quantity = *row.quantity + p.quantity;
      // The first account that has a price sets it for the symbol.
      if (!row.current_price) row.current_price = p.last_price;
      // Stays empty until some account has a cost, which is how the loop below knows that none had
      // one. Costs of none and 500 give 500.
      if (p.cost_basis) row.cost_basis = row.cost_basis.value_or(0.0) + *p.cost_basis;
      row.total_value += p.current_value.value_or(0.0);
      // A missing gain counts as 0 here, so for a symbol without any cost this 0 is false until
      // forget_unknown_gain clears it.
      row.gain_loss_dollar = row.gain_loss_dollar.value_or(0.0) + p.gain_loss_dollars.value_or(0.0);
      row.gain_loss_percent = p.gain_loss_percent.value_or(0.0);
      ++row.account_positions;
    }
    for (HoldingSnapshotRow& row : rows) {
      // Must wait until all accounts are summed, since a later one may still bring a cost.
      forget_unknown_gain(row, row.cost_basis.has_value());
      // Needed before write_snapshot, which splits the rows by category.
      row.category = category_of(conn, row.symbol);
    }
    return write_snapshot(conn, date, rows);
  });
}

// Database errors do not leave this function: it returns the symbols it could read, and a caller
// then classes the rest by category alone.
std::set<std::string> load_cashlike_symbols(db::Connection& conn) {
  std::set<std::string> symbols;
  // Held outside the try so that preparing and stepping can fail in different ways: a failed
  // prepare returns at once, a failed step keeps the symbols already read.
  std::optional<db::Statement> stmt;
  try {
    stmt.emplace(conn.prepare("SELECT symbol FROM cashlike_inclusions"));
  } catch (const db::Error& e) {
    // Databases from before cash-like inclusions existed simply have none.
    if (std::string_view(e.what()).find("no such table") == std::string_view::npos) {
      fmt::print(stderr, "Error loading cashlike_inclusions: {}\n", e.what());
    }
    return symbols;
  }
  try {
    while (stmt->step()) {
      // The inner try confines a bad value to its own row, so the loop goes on to the next.
      try {
        if (auto symbol = stmt->row().get_opt_text(0)) symbols.insert(std::move(*symbol));
      } catch (const db::Error&) {
        // A symbol stored as something other than text names no symbol.
      }
    }
  } catch (const db::Error&) {
    // Keep what was read before the failure.
  }
  return symbols;
}

// Each row goes wholly to one side, so the two always make up the rows' total: a fund of 7000 and
// a bond fund of 3000 give 7000 and 3000. Negative values of short positions lower their side.
std::pair<double, double> split_in_market_ballast(std::span<const HoldingSnapshotRow> rows,
                                                  const std::set<std::string>& cashlike) {
  double in_market = 0;
  double ballast = 0;
  for (const HoldingSnapshotRow& row : rows) {
    (is_ballast(row, cashlike) ? ballast : in_market) += row.total_value;
  }
  return {in_market, ballast};
}

}  // namespace zarn
