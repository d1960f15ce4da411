/*
 * Stores display names for account ids and reports which accounts the data knows. Setting,
 * deleting and listing aliases work on the account_aliases table, while list_account_id_summary
 * reads transactions and then holdings and does not look at aliases. Each of them runs its SQL
 * through with_connection, asking for write or read access on the chosen source. The register
 * function at the end ties them to their command names and arguments.
 */
#include "zarn/host/commands/account_aliases.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "zarn/core/pending_activity.hpp"
#include "zarn/core/text/unicode.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

void set_account_alias(ConnectionManager& mgr, const SetAccountAliasInput& input,
                       std::optional<DataSource> source) {
  const std::string_view account_id = text::trim(input.account_id);
  const std::string_view display_name = text::trim(input.display_name);
  // Checked before a connection is asked for, so an id of blanks alone fails without touching a
  // database.
  if (account_id.empty()) throw AppError::message("account_id required");
  if (display_name.empty()) {
    delete_account_alias(mgr, account_id, source);
    return;
  }
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // One statement serves both cases: a new id is inserted, while a known one keeps its row and
    // created_at and changes only the name and updated_at. The conflict clause relies on
    // account_id being unique in the table.
    conn.execute(
        "INSERT INTO account_aliases (account_id, display_name)\n"
        "VALUES (?1, ?2)\n"
        "ON CONFLICT(account_id) DO UPDATE\n"
        "SET display_name = excluded.display_name,\n"
        "updated_at = CURRENT_TIMESTAMP",
        {account_id, display_name});
  });
}

void delete_account_alias(ConnectionManager& mgr, std::string_view account_id,
                          std::optional<DataSource> source) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // An id without an alias matches no row, so clearing the same alias twice does no harm.
    conn.execute("DELETE FROM account_aliases WHERE account_id = ?1", {account_id});
  });
}

std::vector<AccountAlias> list_account_aliases(ConnectionManager& mgr,
                                               std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [](db::Connection& conn) {
    return conn.query_all<AccountAlias>(
        "SELECT account_id, display_name, created_at, updated_at\n"
        "FROM account_aliases\n"
        "ORDER BY display_name",
        {}, [](const db::Row& r) {
          return AccountAlias{.account_id = r.get_text(0),
                              .display_name = r.get_text(1),
                              .created_at = r.get_opt_text(2),
                              .updated_at = r.get_opt_text(3)};
        });
  });
}

std::vector<AccountIdSummary> list_account_id_summary(ConnectionManager& mgr,
                                                      std::optional<DataSource> source) {
  // One step for every statement, so the top symbols match the counts. One
  // pass over the account and symbol index counts each account's trades
  // symbol by symbol; an account's latest day is one look into its dated
  // index.
  return with_connection(mgr, source, Access::Read, [](db::Connection& conn) {
    std::vector<AccountIdSummary> accounts;
    std::vector<std::pair<std::int64_t, std::string>> symbol_counts;  // the last account's
    // Moves the finished account's best symbols into its summary and empties symbol_counts for the
    // next account. It must run before a new account is pushed, because it writes to
    // accounts.back().
    const auto take_top_symbols = [&] {
      // At the first row there is no earlier account to finish.
      if (accounts.empty()) return;
      // The most traded first; of equal counts the later name first.
      const auto top = symbol_counts.begin() +
                       static_cast<std::ptrdiff_t>(std::min<std::size_t>(5, symbol_counts.size()));
      // Pairs compare by count and then by symbol, so (3, A), (7, B), (3, C) come out as B, C, A.
      // With fewer than five symbols, top is the end and all of them are sorted.
      std::ranges::partial_sort(symbol_counts, top, std::greater{});
      for (auto it = symbol_counts.begin(); it != top; ++it) {
        accounts.back().top_symbols.push_back(std::move(it->second));
      }
      symbol_counts.clear();
    };
    conn.for_each_row(
        "SELECT account_id, symbol, COUNT(*) FROM transactions\n"
        "GROUP BY account_id, symbol\n"
        "HAVING LENGTH(account_id) >= 4 AND account_id NOT IN ('History')\n"
        "ORDER BY account_id, symbol",
        {}, [&](const db::Row& r) {
          const std::string_view account = r.get_text_view(0);
          // Rows arrive ordered by account, so a differing id means that the previous account is
          // complete.
          if (accounts.empty() || accounts.back().account_id != account) {
            take_top_symbols();
            accounts.push_back({.account_id = std::string(account)});
          }
          const std::int64_t trades = r.get_i64(2);
          // Each row holds the count for one symbol; rows of 7, 3 and 3 trades add up to a
          // txn_count of 13.
          accounts.back().txn_count += trades;
          symbol_counts.emplace_back(trades, r.get_text(1));
        });
    // No further row follows the last account to trigger this, so it is finished here.
    take_top_symbols();
    for (AccountIdSummary& account : accounts) {
      account.most_recent_date = conn.query_row<std::optional<std::string>>(
          "SELECT MAX(order_date) FROM transactions WHERE account_id = ?1",
          {std::string_view(account.account_id)},
          [](const db::Row& r) { return r.get_opt_text(0); });
    }
    // An empty optional compares below any date, so accounts without one go last. Being stable,
    // the sort leaves accounts with equal dates in id order. It has to come before the holdings
    // are added, which then stay at the end.
    std::ranges::stable_sort(accounts, std::greater{}, &AccountIdSummary::most_recent_date);
    // Then every account of the positions that no history names, by the name
    // its holdings carry, so that each can be labelled; its symbols the
    // largest it holds.
    conn.for_each_row(
        "SELECT account_name, symbol FROM holdings WHERE symbol <> ?1 "
        "AND account_name NOT IN (SELECT account_id FROM transactions) "
        "ORDER BY account_name, current_value DESC, symbol",
        {kPendingActivitySymbol}, [&](const db::Row& r) {
          const std::string_view account = r.get_text_view(0);
          // The query leaves out names found in transactions, so a holdings row cannot merge into
          // a history account that happens to be last. The ids dropped above for their length, or
          // as History, are left out here too.
          if (accounts.empty() || accounts.back().account_id != account) {
            accounts.push_back({.account_id = std::string(account)});
          }
          std::vector<std::string>& symbols = accounts.back().top_symbols;
          // Rows come by falling current value, so the first five are the largest; txn_count stays
          // 0 and the date empty for these accounts.
          if (symbols.size() < 5) symbols.push_back(r.get_text(1));
        });
    return accounts;
  });
}

void register_account_aliases_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(query("list_account_aliases", Kind::Sync, params(source),
                  [](Db db, MaybeSource source) { return list_account_aliases(db.mgr, source); }));
  table.add(
      query("list_account_id_summary", Kind::Sync, params(source),
            [](Db db, MaybeSource source) { return list_account_id_summary(db.mgr, source); }));
  table.add(command("set_account_alias", Kind::Sync,
                    params(arg<Record<SetAccountAliasInput>>("input"), source),
                    [](Db db, const SetAccountAliasInput& input, MaybeSource source) {
                      set_account_alias(db.mgr, input, source);
                    }));
  table.add(command("delete_account_alias", Kind::Sync, params(arg<Text>("accountId"), source),
                    [](Db db, const std::string& account_id, MaybeSource source) {
                      delete_account_alias(db.mgr, account_id, source);
                    }));
}

}  // namespace zarn::host::commands
