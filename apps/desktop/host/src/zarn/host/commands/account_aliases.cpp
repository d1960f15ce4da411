#include "zarn/host/commands/account_aliases.hpp"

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
  if (account_id.empty()) throw AppError::message("account_id required");
  if (display_name.empty()) {
    delete_account_alias(mgr, account_id, source);
    return;
  }
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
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
  // One lock for both statements, so the top symbols match the counts.
  return with_connection(mgr, source, Access::Read, [](db::Connection& conn) {
    std::vector<AccountIdSummary> accounts = conn.query_all<AccountIdSummary>(
        "SELECT account_id, COUNT(*) AS n, MAX(order_date) AS last_date\n"
        "FROM transactions\n"
        "WHERE account_id IS NOT NULL\n"
        "AND LENGTH(account_id) >= 4\n"
        "AND account_id NOT IN ('History')\n"
        "GROUP BY account_id\n"
        "ORDER BY last_date DESC",
        {}, [](const db::Row& r) {
          return AccountIdSummary{.account_id = r.get_text(0),
                                  .txn_count = r.get_i64(1),
                                  .most_recent_date = r.get_opt_text(2),
                                  .top_symbols = {}};
        });
    // Symbols of equal counts come in the order the grouping by a sort gave
    // them before the account's symbols were indexed: the later name first.
    db::Statement symbols = conn.prepare(
        "SELECT symbol FROM transactions\n"
        "WHERE account_id = ?1\n"
        "GROUP BY symbol\n"
        "ORDER BY COUNT(*) DESC, symbol DESC\n"
        "LIMIT 5");
    for (AccountIdSummary& account : accounts) {
      symbols.reset();
      symbols.bind_at(1, std::string_view(account.account_id));
      while (symbols.step()) account.top_symbols.push_back(symbols.row().get_text(0));
    }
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
