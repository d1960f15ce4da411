/*
 * Lists, adds and removes the symbols marked as cash-like in the cashlike_inclusions table, and
 * exposes these operations as commands. Both changes run through change_marks, which normalises
 * the symbol, checks it when adding, writes, and returns the list as it then stands. The listings
 * need only read access and return what their callback yields.
 */
#include "zarn/host/commands/cashlike_inclusions.hpp"

#include <fmt/format.h>

#include "zarn/core/text/unicode.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// Ends a change as well as serving the plain listing, so callers get the same order from both.
std::vector<std::string> marked_symbols(db::Connection& conn) {
  return conn.query_all<std::string>("SELECT symbol FROM cashlike_inclusions ORDER BY symbol", {},
                                     [](const db::Row& r) { return r.get_text(0); });
}

// Decides whether change_marks looks the symbol up first. A removal skips the lookup, so an
// unknown symbol is not refused there.
enum class Change { Add, Remove };

// Only a symbol of the portfolio can be marked; said before the insert that
// its foreign key would refuse.
void check_known(db::Connection& conn, const std::string& symbol) {
  // The selected 1 only signals that a row exists; the test is whether the optional holds a value.
  if (conn.query_optional<std::int64_t>("SELECT 1 FROM symbols WHERE symbol = ?1", {symbol},
                                        [](const db::Row& r) { return r.get_i64(0); })) {
    return;
  }
  // Blank input has been trimmed to nothing by now, so the message needs words in place of the
  // symbol.
  throw AppError::message(fmt::format(
      "{} is not among the symbols of your portfolio, so it cannot count as cash-like. Import a "
      "positions file that holds it, then add it again.",
      symbol.empty() ? "An empty symbol" : symbol));
}

// Writes `sql` for the normalised symbol, then reads the list under the same lock.
std::vector<std::string> change_marks(ConnectionManager& mgr, Change change, std::string_view sql,
                                      std::string_view symbol, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // Adding and removing share this form, so " vmfxx " and "VMFXX" mean the same mark.
    const std::string normalised = text::to_upper(text::trim(symbol));
    if (change == Change::Add) check_known(conn, normalised);
    conn.execute(sql, {normalised});
    return marked_symbols(conn);
  });
}

}  // namespace

std::vector<std::string> list_cashlike_inclusions(ConnectionManager& mgr,
                                                  std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, marked_symbols);
}

std::vector<CashLikeHolding> list_cashlike_holdings(ConnectionManager& mgr,
                                                    std::optional<DataSource> source) {
  // What counts as cash-like is decided in cashlike_holdings, not here.
  return with_connection(mgr, source, Access::Read, cashlike_holdings);
}

std::vector<std::string> add_cashlike_inclusion(ConnectionManager& mgr, std::string_view symbol,
                                                std::optional<DataSource> source) {
  // OR IGNORE turns marking a symbol twice into a no-op. In SQLite it does not cover foreign keys,
  // hence the lookup beforehand.
  return change_marks(mgr, Change::Add,
                      "INSERT OR IGNORE INTO cashlike_inclusions (symbol) VALUES (?1)", symbol,
                      source);
}

std::vector<std::string> remove_cashlike_inclusion(ConnectionManager& mgr, std::string_view symbol,
                                                   std::optional<DataSource> source) {
  // Removing a symbol that is not marked deletes no row and returns the unchanged list.
  return change_marks(mgr, Change::Remove, "DELETE FROM cashlike_inclusions WHERE symbol = ?1",
                      symbol, source);
}

void register_cashlike_inclusions_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(
      query("list_cashlike_inclusions", Kind::Sync, params(source),
            [](Db db, MaybeSource source) { return list_cashlike_inclusions(db.mgr, source); }));
  table.add(
      query("list_cashlike_holdings", Kind::Sync, params(source),
            [](Db db, MaybeSource source) { return list_cashlike_holdings(db.mgr, source); }));
  table.add(command("add_cashlike_inclusion", Kind::Sync, params(arg<Text>("symbol"), source),
                    [](Db db, const std::string& symbol, MaybeSource source) {
                      return add_cashlike_inclusion(db.mgr, symbol, source);
                    }));
  table.add(command("remove_cashlike_inclusion", Kind::Sync, params(arg<Text>("symbol"), source),
                    [](Db db, const std::string& symbol, MaybeSource source) {
                      return remove_cashlike_inclusion(db.mgr, symbol, source);
                    }));
}

}  // namespace zarn::host::commands
