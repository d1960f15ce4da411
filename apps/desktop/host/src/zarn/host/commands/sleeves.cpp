/*
 * Manages sleeves and their member symbols, and answers queries on their trades, value and return
 * over time. The writing commands go through write_then_list, which applies the change and returns
 * the fresh list from the same connection, so the caller needs no second request. The history
 * queries build their SQL around a shared member subquery and an optional day window, and
 * read_history binds the matching parameters. Dates come in as arguments, taken from the
 * application clock where the commands are registered.
 */
#include "zarn/host/commands/sleeves.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "zarn/core/holding_cost.hpp"
#include "zarn/core/text/unicode.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/snapshot.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// The subquery claims ?1, so a statement that embeds it must bind the sleeve id first.
constexpr std::string_view kMembers = "(SELECT symbol FROM sleeve_symbols WHERE sleeve_id = ?1)";

// Runs the writes of one command on the user connection, then lists the sleeves.
template <typename F>
Sleeves write_then_list(ConnectionManager& mgr, std::optional<DataSource> source, F&& writes) {
  // A throw from the writes skips the listing and reaches the caller, so a returned list means the
  // writes did not fail.
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    writes(conn);
    return export_sleeves(conn);
  });
}

// Gives back the name without surrounding white space, so "  Core " and "Core" are stored alike
// and meet the same uniqueness check. A name of blanks alone is refused.
std::string trimmed_name(std::string_view name) {
  const std::string out(text::trim(name));
  if (out.empty()) throw AppError::message("Sleeve name cannot be empty.");
  return out;
}

// A unique name (or id) already taken gets the user's message; any other
// failure stays a database error.
void execute_naming(db::Connection& conn, std::string_view sql,
                    std::initializer_list<db::Value> params, std::string_view name) {
  try {
    conn.execute(sql, params);
  } catch (const db::Error& e) {
    if (e.code() == SQLITE_CONSTRAINT) {
      throw AppError::message(fmt::format("A sleeve named '{}' already exists.", name));
    }
    throw;
  }
}

// The snapshot window: "" without a day count, else a clause over ?2 and ?3.
std::string day_clause(std::optional<std::int32_t> days) {
  // The clause relies on the alias ps and must stand after the joins and before GROUP BY. It sets
  // a lower bound alone, with ?2 as today and ?3 as the shift back.
  return days ? " WHERE ps.snapshot_date >= date(?2, ?3)" : "";
}

// The SQL must have been built by day_clause from the same `days`: without a day count the
// statement has one parameter, with it three. A mismatch would leave a placeholder and its value
// out of step.
template <typename T>
std::vector<T> read_history(ConnectionManager& mgr, std::optional<DataSource> source,
                            const std::string& sql, std::string_view sleeve_id,
                            std::optional<std::int32_t> days, text::Date today,
                            const std::function<T(const db::Row&)>& map) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    if (!days) return conn.query_all<T>(sql, {sleeve_id}, map);
    return conn.query_all<T>(sql, {sleeve_id, text::format_date(today), days_back_modifier(*days)},
                             map);
  });
}

}  // namespace

Sleeves get_sleeves(ConnectionManager& mgr, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read,
                         [](db::Connection& conn) { return export_sleeves(conn); });
}

Sleeves create_sleeve(ConnectionManager& mgr, std::string_view sleeve_id, std::string_view name,
                      const std::optional<std::string>& role,
                      const std::optional<std::string>& notes_markdown,
                      std::optional<DataSource> source) {
  return write_then_list(mgr, source, [&](db::Connection& conn) {
    const std::string trimmed = trimmed_name(name);
    // An absent role or note is stored as NULL. The statement does not name display_order, so a
    // new sleeve gets whatever the schema gives by default until the sleeves are reordered.
    execute_naming(conn,
                   "INSERT INTO sleeves (sleeve_id, name, role, notes_markdown) "
                   "VALUES (?1, ?2, ?3, ?4)",
                   {sleeve_id, trimmed, db::to_value(role), db::to_value(notes_markdown)}, trimmed);
  });
}

Sleeves update_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                      const std::optional<std::string>& name,
                      const std::optional<std::string>& role,
                      const std::optional<std::string>& notes_markdown,
                      std::optional<DataSource> source) {
  return write_then_list(mgr, source, [&](db::Connection& conn) {
    // An absent argument leaves its column alone, while an empty role or note is stored as empty
    // text. The name goes first, so a blank or taken name throws before the role and notes are
    // written. An unknown id matches no row and the list comes back unchanged.
    if (name) {
      const std::string trimmed = trimmed_name(*name);
      execute_naming(conn, "UPDATE sleeves SET name = ?1 WHERE sleeve_id = ?2",
                     {trimmed, sleeve_id}, trimmed);
    }
    if (role) conn.execute("UPDATE sleeves SET role = ?1 WHERE sleeve_id = ?2", {*role, sleeve_id});
    if (notes_markdown) {
      conn.execute("UPDATE sleeves SET notes_markdown = ?1 WHERE sleeve_id = ?2",
                   {*notes_markdown, sleeve_id});
    }
  });
}

Sleeves delete_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                      std::optional<DataSource> source) {
  return write_then_list(mgr, source, [&](db::Connection& conn) {
    // An unknown id deletes nothing and is not an error. Memberships are not addressed here, so
    // their fate depends on the schema.
    conn.execute("DELETE FROM sleeves WHERE sleeve_id = ?1", {sleeve_id});
  });
}

Sleeves reorder_sleeves(ConnectionManager& mgr, const std::vector<std::string>& sleeve_ids,
                        std::optional<DataSource> source) {
  return write_then_list(mgr, source, [&](db::Connection& conn) {
    // An order names each sleeve at most once: more ids than sleeves is no order.
    const std::int64_t sleeves = conn.query_row<std::int64_t>(
        "SELECT count(*) FROM sleeves", {}, [](const db::Row& r) { return r.get_i64(0); });
    // The size is unsigned and the count signed; cmp_greater compares their true values without a
    // sign conversion. Fewer ids than sleeves pass, and the sleeves left out keep their old
    // display_order.
    if (std::cmp_greater(sleeve_ids.size(), sleeves)) {
      throw AppError::message(fmt::format("The new order names {} sleeves, but there are only {}.",
                                          sleeve_ids.size(), sleeves));
    }
    // The commit is reached after the whole loop, so a failing update does not commit the
    // positions written before it and leave a half-applied order.
    db::Transaction transaction(conn);
    for (std::size_t i = 0; i < sleeve_ids.size(); ++i) {
      // The place in the list becomes the order: for the ids b, a the sleeve b gets 0 and a gets
      // 1. An id that matches no sleeve changes nothing, yet its position is used up.
      conn.execute("UPDATE sleeves SET display_order = ?1 WHERE sleeve_id = ?2",
                   {static_cast<std::int64_t>(i), sleeve_ids[i]});
    }
    transaction.commit();
  });
}

Sleeves add_symbol_to_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                             std::string_view symbol, std::optional<DataSource> source) {
  return write_then_list(mgr, source, [&](db::Connection& conn) {
    // OR REPLACE removes a row that clashes on a unique key before inserting, so adding a symbol
    // that is already a member does not fail.
    conn.execute("INSERT OR REPLACE INTO sleeve_symbols (sleeve_id, symbol) VALUES (?1, ?2)",
                 {sleeve_id, symbol});
  });
}

Sleeves remove_symbol_from_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                                  std::string_view symbol, std::optional<DataSource> source) {
  return write_then_list(mgr, source, [&](db::Connection& conn) {
    // Both the sleeve and the symbol must match, so removing a symbol that is not a member changes
    // nothing.
    conn.execute("DELETE FROM sleeve_symbols WHERE sleeve_id = ?1 AND symbol = ?2",
                 {sleeve_id, symbol});
  });
}

namespace {

// The members' trades grouped by day, symbol and side; `dated` narrows the days.
std::vector<SleeveTransaction> grouped_trades(ConnectionManager& mgr, std::string_view sleeve_id,
                                              std::optional<DataSource> source,
                                              std::string_view dated) {
  // Absolute quantities let sells stored with a minus sign add up like buys, and grouping by
  // action type keeps the two sides apart. The price is weighted by quantity: orders of 10 at 20
  // and 30 at 24 give (200 + 720) / 40 = 23. `dated` is pasted into the statement as text, so it
  // must be empty or begin with " AND"; the callers pass literals.
  const std::string sql = fmt::format(
      "SELECT t.order_date, t.symbol, t.action_type, SUM(ABS(t.quantity)) as net_quantity, "
      "SUM(ABS(t.quantity) * t.price) / SUM(ABS(t.quantity)) as weighted_avg_price, "
      "COUNT(*) as num_orders FROM transactions t WHERE t.symbol IN {}{} "
      "GROUP BY t.order_date, t.symbol, t.action_type ORDER BY t.order_date ASC",
      kMembers, dated);
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    return conn.query_all<SleeveTransaction>(sql, {sleeve_id}, [](const db::Row& r) {
      return SleeveTransaction{r.get_text(0),   r.get_text(1),   r.get_text(2),
                               r.get_double(3), r.get_double(4), r.get_i32(5)};
    });
  });
}

}  // namespace

std::vector<SleeveTransaction> get_sleeve_transactions(ConnectionManager& mgr,
                                                       std::string_view sleeve_id,
                                                       std::optional<DataSource> source) {
  return grouped_trades(mgr, sleeve_id, source, "");
}

std::vector<SleeveTransaction> get_sleeve_snapshot_trades(ConnectionManager& mgr,
                                                          std::string_view sleeve_id,
                                                          std::optional<DataSource> source) {
  // Keeps trades whose order date equals a snapshot date, so they can be placed on a point of the
  // value history. A trade made between two snapshots is left out, not moved to the nearest one.
  return grouped_trades(mgr, sleeve_id, source,
                        " AND t.order_date IN (SELECT snapshot_date FROM portfolio_snapshots)");
}

std::vector<SleeveValuePoint> get_sleeve_value_history(ConnectionManager& mgr,
                                                       std::string_view sleeve_id,
                                                       std::optional<std::int32_t> days,
                                                       std::optional<DataSource> source,
                                                       text::Date today) {
  // The member test belongs in the join condition. With the LEFT JOIN it keeps a snapshot in which
  // the sleeve held nothing, reported as 0; in the WHERE clause it would drop that date and leave
  // a gap in the line.
  const std::string sql = fmt::format(
      "SELECT ps.snapshot_date, COALESCE(SUM(hh.total_value), 0) as total_value "
      "FROM portfolio_snapshots ps LEFT JOIN holding_history hh "
      "ON hh.snapshot_id = ps.snapshot_id AND hh.symbol IN {}{} "
      "GROUP BY ps.snapshot_date ORDER BY ps.snapshot_date ASC",
      kMembers, day_clause(days));
  return read_history<SleeveValuePoint>(
      mgr, source, sql, sleeve_id, days, today,
      [](const db::Row& r) { return SleeveValuePoint{r.get_text(0), r.get_double(1)}; });
}

std::vector<SleeveSymbolValuePoint> get_sleeve_symbol_history(ConnectionManager& mgr,
                                                              std::string_view sleeve_id,
                                                              std::optional<DataSource> source) {
  // The inner join yields points for holdings that exist, so a symbol missing from a snapshot has
  // no point for that date instead of a zero. The date order is what get_sleeve_top_member_history
  // depends on.
  const std::string sql = fmt::format(
      "SELECT ps.snapshot_date, hh.symbol, hh.total_value FROM portfolio_snapshots ps "
      "JOIN holding_history hh ON hh.snapshot_id = ps.snapshot_id WHERE hh.symbol IN {} "
      "ORDER BY ps.snapshot_date ASC, hh.symbol ASC",
      kMembers);
  // Without a day count read_history returns before it looks at the date, so the empty Date is a
  // mere placeholder.
  return read_history<SleeveSymbolValuePoint>(
      mgr, source, sql, sleeve_id, std::nullopt, text::Date{}, [](const db::Row& r) {
        return SleeveSymbolValuePoint{r.get_text(0), r.get_text(1), r.get_double(2)};
      });
}

// Picks the three members with the highest latest value and returns their whole history. If A goes
// from 100 to 300 while B ends at 200, C at 50 and D at 250, the points of A, D and B stay and
// those of C go. A member's latest value is its own last point, even when newer snapshots no
// longer contain it.
std::vector<SleeveSymbolValuePoint> get_sleeve_top_member_history(
    ConnectionManager& mgr, std::string_view sleeve_id, std::optional<DataSource> source) {
  constexpr std::size_t kLines = 3;
  std::vector<SleeveSymbolValuePoint> points = get_sleeve_symbol_history(mgr, sleeve_id, source);
  // Oldest first: each symbol's last point is its latest value.
  std::vector<std::pair<std::string, double>> latest;
  std::unordered_map<std::string, std::size_t> seen;
  for (const SleeveSymbolValuePoint& p : points) {
    // The size is read before the append, so it is the index the new entry will get in `latest`.
    // For a symbol seen before, try_emplace keeps the stored index, which then leads to the entry
    // to overwrite.
    const auto [at, first] = seen.try_emplace(p.symbol, latest.size());
    if (first) {
      latest.emplace_back(p.symbol, p.total_value);
    } else {
      latest[at->second].second = p.total_value;
    }
  }
  // The stable sort leaves members of equal value in the order they first appeared, so a tie for
  // third place is settled the same way for the same data.
  std::ranges::stable_sort(latest, std::ranges::greater{}, &std::pair<std::string, double>::second);
  if (latest.size() > kLines) latest.resize(kLines);
  // Erasing from the full list keeps the points in date order, and a sleeve with three members or
  // fewer loses none.
  std::erase_if(points, [&](const SleeveSymbolValuePoint& p) {
    return std::ranges::none_of(latest, [&](const auto& top) { return top.first == p.symbol; });
  });
  return points;
}

std::vector<SleevePerformancePoint> get_sleeve_performance_history(ConnectionManager& mgr,
                                                                   std::string_view sleeve_id,
                                                                   std::optional<std::int32_t> days,
                                                                   std::optional<DataSource> source,
                                                                   text::Date today) {
  // A holding with neither a cost nor a gain has no cost to set its value
  // against: the return is that of the holdings whose gain is known. A cash
  // position's cost is its value, so a deposit or a sale's proceeds swept into
  // it never read as a return.
  const std::string cash = fmt::format(kCashPositionSql, "hh.symbol");
  // Placeholder {0} tests whether a holding takes part and {1} whether it is cash, which must come
  // first in the cost CASE because {0} holds for cash too. Take a stock worth 120 that cost 100,
  // cash of 50 and a holding of 30 with neither cost nor gain: the value is 170 and the cost 150.
  // One approximate cost among the members marks the whole date as approximate.
  const std::string sql = fmt::format(
      "SELECT ps.snapshot_date, COALESCE(SUM(CASE WHEN {0} THEN hh.total_value END), 0) "
      "as total_value, COALESCE(SUM(CASE WHEN {1} THEN hh.total_value WHEN {0} "
      "THEN hh.cost_basis END), 0) as total_cost_basis, "
      "CASE WHEN SUM(COALESCE(hh.is_cost_basis_approximate, 0)) > 0 THEN 1 ELSE 0 END "
      "as is_approximate FROM portfolio_snapshots ps LEFT JOIN holding_history hh "
      "ON hh.snapshot_id = ps.snapshot_id AND hh.symbol IN {2}{3} "
      "GROUP BY ps.snapshot_date ORDER BY ps.snapshot_date ASC",
      fmt::format("hh.cost_basis IS NOT NULL OR hh.gain_loss_dollar IS NOT NULL OR {}", cash), cash,
      kMembers, day_clause(days));
  return read_history<SleevePerformancePoint>(
      mgr, source, sql, sleeve_id, days, today, [](const db::Row& r) {
        SleevePerformancePoint p{r.get_text(0), r.get_double(1), r.get_double(2), std::nullopt,
                                 r.get_i32(3)};
        // Without a positive cost the percentage stays empty, which also avoids a division by
        // zero. A value of 170 against a cost of 150 gives 20 / 150 * 100, about 13.3.
        if (p.total_cost_basis > 0) {
          p.gain_loss_percent = (p.total_value - p.total_cost_basis) / p.total_cost_basis * 100;
        }
        return p;
      });
}

// Binds the JSON argument names to the functions above: `arg` entries are required and `opt`
// entries may be absent, arriving as empty optionals. The names and their order must match the
// handler's parameters, since the handlers receive the values by position.
void register_sleeves_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(query("get_sleeves", Kind::Sync, params(source),
                  [](Db db, MaybeSource source) { return get_sleeves(db.mgr, source); }));
  table.add(command("create_sleeve", Kind::Sync,
                    params(arg<Text>("sleeveId"), arg<Text>("name"), opt<Text>("role"),
                           opt<Text>("notesMarkdown"), source),
                    [](Db db, const std::string& id, const std::string& name, const MaybeText& role,
                       const MaybeText& notes, MaybeSource source) {
                      return create_sleeve(db.mgr, id, name, role, notes, source);
                    }));
  table.add(command("update_sleeve", Kind::Sync,
                    params(arg<Text>("sleeveId"), opt<Text>("name"), opt<Text>("role"),
                           opt<Text>("notesMarkdown"), source),
                    [](Db db, const std::string& id, const MaybeText& name, const MaybeText& role,
                       const MaybeText& notes, MaybeSource source) {
                      return update_sleeve(db.mgr, id, name, role, notes, source);
                    }));
  table.add(command("delete_sleeve", Kind::Sync, params(arg<Text>("sleeveId"), source),
                    [](Db db, const std::string& id, MaybeSource source) {
                      return delete_sleeve(db.mgr, id, source);
                    }));
  table.add(command("reorder_sleeves", Kind::Sync, params(arg<TextList>("sleeveIds"), source),
                    [](Db db, const std::vector<std::string>& ids, MaybeSource source) {
                      return reorder_sleeves(db.mgr, ids, source);
                    }));
  table.add(
      command("add_symbol_to_sleeve", Kind::Sync,
              params(arg<Text>("sleeveId"), arg<Text>("symbol"), source),
              [](Db db, const std::string& id, const std::string& symbol, MaybeSource source) {
                return add_symbol_to_sleeve(db.mgr, id, symbol, source);
              }));
  table.add(
      command("remove_symbol_from_sleeve", Kind::Sync,
              params(arg<Text>("sleeveId"), arg<Text>("symbol"), source),
              [](Db db, const std::string& id, const std::string& symbol, MaybeSource source) {
                return remove_symbol_from_sleeve(db.mgr, id, symbol, source);
              }));
  table.add(
      query("get_sleeve_value_history", Kind::Sync,
            params(arg<Text>("sleeveId"), opt<I32>("days"), source),
            [](Db db, const std::string& id, std::optional<std::int32_t> days, MaybeSource source) {
              // Today is the UTC date of the application clock, read once per request, so the day
              // window does not depend on the local time zone.
              return get_sleeve_value_history(db.mgr, id, days, source,
                                              text::utc_date_of(db.app.clock()));
            }));
  table.add(query("get_sleeve_transactions", Kind::Sync, params(arg<Text>("sleeveId"), source),
                  [](Db db, const std::string& id, MaybeSource source) {
                    return get_sleeve_transactions(db.mgr, id, source);
                  }));
  table.add(query("get_sleeve_snapshot_trades", Kind::Sync, params(arg<Text>("sleeveId"), source),
                  [](Db db, const std::string& id, MaybeSource source) {
                    return get_sleeve_snapshot_trades(db.mgr, id, source);
                  }));
  // The date list is passed on in the order given; get_sleeve_flows pairs neighbours as they come
  // and does not sort them.
  table.add(query("get_sleeve_flows", Kind::Sync, params(arg<DateList>("dates"), source),
                  [](Db db, const std::vector<std::string>& dates, MaybeSource source) {
                    return get_sleeve_flows(db.mgr, dates, source);
                  }));
  table.add(
      query("get_sleeve_performance_history", Kind::Sync,
            params(arg<Text>("sleeveId"), opt<I32>("days"), source),
            [](Db db, const std::string& id, std::optional<std::int32_t> days, MaybeSource source) {
              return get_sleeve_performance_history(db.mgr, id, days, source,
                                                    text::utc_date_of(db.app.clock()));
            }));
  table.add(query("get_sleeve_symbol_history", Kind::Sync, params(arg<Text>("sleeveId"), source),
                  [](Db db, const std::string& id, MaybeSource source) {
                    return get_sleeve_symbol_history(db.mgr, id, source);
                  }));
  table.add(query("get_sleeve_top_member_history", Kind::Sync,
                  params(arg<Text>("sleeveId"), source),
                  [](Db db, const std::string& id, MaybeSource source) {
                    return get_sleeve_top_member_history(db.mgr, id, source);
                  }));
}

}  // namespace zarn::host::commands
