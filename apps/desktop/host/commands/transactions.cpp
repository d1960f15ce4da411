/*
 * Imports trades and cash flows from CSV history files and answers three queries over the stored
 * transactions. An import parses every file first, then writes all rows in one transaction with
 * foreign keys switched off, and returns counts of added and ignored rows. The queries run SQL
 * through with_connection and map each result row by column position into a struct. The to_json
 * overloads shape the answers, and the registration at the end ties command names and payload keys
 * to these functions.
 */
#include "commands/transactions.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app_error.hpp"
#include "json/serialize.hpp"

namespace zarn::host::commands {

using json::Json;

namespace {

// The placeholders follow the column list, and insert_rows binds its values in that same order, so
// a new column has to be added in both places. OR IGNORE skips a row that breaks a uniqueness rule
// instead of failing; it does not cover foreign keys. account_name is not filled in here.
constexpr std::string_view kInsertTrade =
    "INSERT OR IGNORE INTO transactions (order_date, settlement_date, symbol, description, "
    "quantity, price, action_type, transaction_type, amount, commission, fees, account_id, "
    "cash_balance_after) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";

// Nine columns but eight bound values: source is the literal 'imported', so ?8 is the fingerprint.
constexpr std::string_view kInsertFlow =
    "INSERT OR IGNORE INTO cash_flows (effective_date, amount, flow_type, status, "
    "included_in_performance, description, account_id, source, source_fingerprint) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'imported', ?8)";

// Runs one bound insert; true when it added a row (false: ignored as a duplicate).
bool insert(db::Connection& conn, db::Statement& stmt, std::initializer_list<db::Value> values) {
  // Bind, step, reset is the order SQLite needs to run one prepared statement again with new
  // values.
  stmt.bind(values);
  stmt.step();
  // An ignored insert completes with a change count of 0. The count belongs to the latest write on
  // the connection, so it is read before anything else runs.
  const bool added = sqlite3_changes(conn.handle()) > 0;
  stmt.reset();
  return added;
}

// Adds to result as it goes, one count per row. An exception leaves the counts half filled, but
// they are then lost with it, since the caller returns result only on success.
void insert_rows(db::Connection& conn, std::span<const csv::HistoryFile> files,
                 TransactionImportResult& result) {
  // Both statements are prepared once and reused for every row of every file.
  db::Statement trade_insert = conn.prepare(kInsertTrade);
  db::Statement flow_insert = conn.prepare(kInsertFlow);
  std::set<std::string> symbols;
  for (const csv::HistoryFile& file : files) {
    // One entry per file, not per account: two files for the same account list it twice.
    result.accounts_processed.push_back(file.account_id);
    for (const csv::ParsedTransaction& t : file.trades) {
      // Recorded before the insert, so a symbol is reported even when all its trades turn out to
      // be duplicates.
      symbols.insert(t.symbol);
      const bool added = insert(
          conn, trade_insert,
          {t.order_date, t.settlement_date, t.symbol, t.description, t.quantity, t.price,
           t.action_type, t.transaction_type, t.amount, t.commission, t.fees, t.account_id, 0.0});
      // The conditional yields the counter itself, not a copy. Three trades of which one is
      // already stored give 2 imported and 1 skipped.
      ++(added ? result.total_transactions_imported : result.duplicates_skipped);
    }
  }
  // A second pass: the trades of all files go in before the first cash flow, so a failing flow
  // comes after every trade has been inserted.
  for (const csv::HistoryFile& file : files) {
    for (const csv::ParsedCashFlow& f : file.cash_flows) {
      // The withdrawal flag becomes the text of flow_type, and is_posted becomes 1 or 0 in
      // included_in_performance. A flow that is not posted is therefore still stored, with 0.
      const bool added = insert(
          conn, flow_insert,
          {f.effective_date, f.amount, f.is_withdrawal ? "withdrawal" : "deposit", f.status,
           std::int64_t{f.is_posted ? 1 : 0}, f.description, f.account_id, f.source_fingerprint});
      ++(added ? result.flows_imported : result.flows_duplicates_skipped);
    }
  }
  // The set has already removed repeats and put the symbols in ascending order.
  result.symbols_found.assign(symbols.begin(), symbols.end());
  std::ranges::sort(result.accounts_processed);
}

// One transaction for the whole import; when an insert fails, the rows that
// went in before it are committed and the failure is reported.
void insert_in_transaction(db::Connection& conn, std::span<const csv::HistoryFile> files,
                           TransactionImportResult& result) {
  conn.execute_batch("BEGIN");
  try {
    insert_rows(conn, files, result);
  } catch (const db::Error&) {
    // SQLite ends the transaction by itself on some errors, such as a full disk; a COMMIT would
    // then fail, and there is nothing left to keep.
    if (conn.in_transaction()) {
      try {
        conn.execute_batch("COMMIT");
      } catch (const db::Error&) {
        // The insert's failure is the one to report; what could not be
        // committed is rolled back by the caller.
      }
    }
    // Rethrows the insert's error even when the COMMIT above succeeded, so a reported failure does
    // not mean that nothing was stored. Running the import again counts the rows that went in as
    // duplicates where a uniqueness rule covers them.
    throw;
  }
  // Outside the try block: if this COMMIT fails, no second one is attempted and the caller rolls
  // the whole import back.
  conn.execute_batch("COMMIT");
}

// The pragma does nothing inside a transaction, so a transaction the failure
// left open (a COMMIT refused while another connection reads) is rolled back
// before foreign keys go back on.
void restore_foreign_keys_after_failure(db::Connection& conn) {
  try {
    if (conn.in_transaction()) conn.execute_batch("ROLLBACK");
    conn.execute_batch("PRAGMA foreign_keys = ON");
  } catch (const db::Error&) {
    // The import's own failure is the one to report; a connection whose
    // rollback fails is retired by the connection manager.
  }
}

// The indexes are positions in the SELECT of get_transactions_for_symbol; reordering its columns
// means renumbering here. Only account_name is read as optional.
TransactionRow transaction_row(const db::Row& r) {
  return {.order_date = r.get_text(0),
          .settlement_date = r.get_text(1),
          .symbol = r.get_text(2),
          .description = r.get_text(3),
          .action_type = r.get_text(4),
          .quantity = r.get_double(5),
          .price = r.get_double(6),
          .transaction_type = r.get_text(7),
          .amount = r.get_double(8),
          .commission = r.get_double(9),
          .fees = r.get_double(10),
          .account_id = r.get_text(11),
          .account_name = r.get_opt_text(12)};
}

// Positions match the SELECT of get_aggregated_transactions_for_symbol.
AggregatedTransaction aggregated_transaction(const db::Row& r) {
  return {.order_date = r.get_text(0),
          .symbol = r.get_text(1),
          .action_type = r.get_text(2),
          .net_quantity = r.get_double(3),
          .weighted_avg_price = r.get_double(4),
          .num_orders = r.get_i32(5)};
}

// Positions match the SELECT of get_net_flows_by_symbol.
NetFlowBySymbol net_flow(const db::Row& r) {
  return {.symbol = r.get_text(0),
          .buy_cost = r.get_double(1),
          .sell_proceeds = r.get_double(2),
          .net_quantity = r.get_double(3)};
}

}  // namespace

TransactionImportResult store_imported_transactions(db::Connection& conn,
                                                    std::span<const csv::HistoryFile> files,
                                                    text::Date today) {
  TransactionImportResult result;
  result.import_date = text::format_date(today);
  // Has to come before BEGIN. While enforcement is off, a row is accepted even if the row it
  // refers to does not exist.
  conn.execute_batch("PRAGMA foreign_keys = OFF");
  try {
    insert_in_transaction(conn, files, result);
  } catch (...) {
    // Also reached by exceptions other than db::Error. Those skip the partial COMMIT, so the open
    // transaction is rolled back here and none of the rows stay.
    restore_foreign_keys_after_failure(conn);
    throw;
  }
  conn.execute_batch("PRAGMA foreign_keys = ON");
  return result;
}

TransactionImportResult import_transaction_csvs(ConnectionManager& mgr,
                                                std::span<const std::string> csv_paths,
                                                std::optional<DataSource> source,
                                                text::Date today) {
  // An empty selection is an error, not an import of zero rows.
  if (csv_paths.empty()) throw AppError::message("No CSV files selected");
  const std::vector<std::filesystem::path> paths(csv_paths.begin(), csv_paths.end());
  std::vector<csv::HistoryFile> files;
  try {
    // All files are parsed before a connection is asked for, so one that cannot be parsed stops
    // the import with the database untouched.
    files = csv::parse_history_files(paths);
  } catch (const CoreError& e) {
    throw AppError::core(e);
  }
  // The import passes true where the queries below pass false.
  return with_connection(mgr, use_user_db(source), true, [&](db::Connection& conn) {
    return store_imported_transactions(conn, files, today);
  });
}

// Both dates are inclusive, and a missing one leaves its side of the range open. The newest order
// date comes first; rows of the same date have no fixed order.
std::vector<TransactionRow> get_transactions_for_symbol(
    ConnectionManager& mgr, std::string_view symbol, const std::optional<std::string>& start_date,
    const std::optional<std::string>& end_date, std::optional<DataSource> source) {
  return with_connection(mgr, use_user_db(source), false, [&](db::Connection& conn) {
    // Each date is bound once but used twice: when it is NULL, the IS NULL test makes its
    // condition true for every row.
    return conn.query_all<TransactionRow>(
        "SELECT order_date, settlement_date, symbol, description, action_type, quantity, price, "
        "transaction_type, amount, commission, fees, account_id, account_name "
        "FROM transactions WHERE symbol = ?1 AND (?2 IS NULL OR order_date >= ?2) "
        "AND (?3 IS NULL OR order_date <= ?3) ORDER BY order_date DESC",
        {symbol, db::to_value(start_date), db::to_value(end_date)}, transaction_row);
  });
}

// Merges the orders of one day and action type into a single row, oldest day first. Quantities are
// summed without their sign, so net_quantity is the size traded. Buys of 10 at 100 and 30 at 120
// on one day give 40, an average of 4600 / 40 = 115, and num_orders 2.
std::vector<AggregatedTransaction> get_aggregated_transactions_for_symbol(
    ConnectionManager& mgr, std::string_view symbol, const std::optional<std::string>& start_date,
    const std::optional<std::string>& end_date, std::optional<DataSource> source) {
  return with_connection(mgr, use_user_db(source), false, [&](db::Connection& conn) {
    return conn.query_all<AggregatedTransaction>(
        "SELECT order_date, symbol, action_type, SUM(ABS(quantity)) as net_quantity, "
        "SUM(ABS(quantity) * price) / SUM(ABS(quantity)) as weighted_avg_price, "
        "COUNT(*) as num_orders FROM transactions WHERE symbol = ?1 "
        "AND (?2 IS NULL OR order_date >= ?2) AND (?3 IS NULL OR order_date <= ?3) "
        "GROUP BY order_date, action_type ORDER BY order_date ASC",
        {symbol, db::to_value(start_date), db::to_value(end_date)}, aggregated_transaction);
  });
}

// Both dates are required and inclusive. Buying 10 at 5 and selling 4 at 6 gives buy_cost 50,
// sell_proceeds 24 and net_quantity 6. The sign comes from action_type, not from the stored
// quantity. A symbol with only other action types still gets a row, with zeros, and the rows come
// in no set order.
std::vector<NetFlowBySymbol> get_net_flows_by_symbol(ConnectionManager& mgr,
                                                     std::string_view start_date,
                                                     std::string_view end_date,
                                                     std::optional<DataSource> source) {
  return with_connection(mgr, use_user_db(source), false, [&](db::Connection& conn) {
    return conn.query_all<NetFlowBySymbol>(
        "SELECT symbol, "
        "SUM(CASE WHEN action_type = 'BUY' THEN ABS(quantity) * price ELSE 0 END) as buy_cost, "
        "SUM(CASE WHEN action_type = 'SELL' THEN ABS(quantity) * price ELSE 0 END) "
        "as sell_proceeds, "
        "SUM(CASE WHEN action_type = 'BUY' THEN ABS(quantity) "
        "WHEN action_type = 'SELL' THEN -ABS(quantity) ELSE 0 END) as net_quantity "
        "FROM transactions WHERE order_date >= ?1 AND order_date <= ?2 GROUP BY symbol",
        {start_date, end_date}, net_flow);
  });
}

// These keys are in snake_case, while the net flow record below uses camelCase; the front-end sees
// the spellings as written here.
Json to_json(const TransactionImportResult& r) {
  Json out = Json::object();
  out["total_transactions_imported"] = r.total_transactions_imported;
  out["duplicates_skipped"] = r.duplicates_skipped;
  out["accounts_processed"] = json::strings(r.accounts_processed);
  out["symbols_found"] = json::strings(r.symbols_found);
  out["import_date"] = r.import_date;
  out["flows_imported"] = r.flows_imported;
  out["flows_duplicates_skipped"] = r.flows_duplicates_skipped;
  return out;
}

Json to_json(const TransactionRow& r) {
  Json out = Json::object();
  out["order_date"] = r.order_date;
  out["settlement_date"] = r.settlement_date;
  out["symbol"] = r.symbol;
  out["description"] = r.description;
  out["action_type"] = r.action_type;
  out["quantity"] = json::number(r.quantity);
  out["price"] = json::number(r.price);
  out["transaction_type"] = r.transaction_type;
  out["amount"] = json::number(r.amount);
  out["commission"] = json::number(r.commission);
  out["fees"] = json::number(r.fees);
  out["account_id"] = r.account_id;
  // Null when the transaction has no account name; the key is written either way.
  out["account_name"] = json::opt(r.account_name);
  return out;
}

Json to_json(const AggregatedTransaction& r) {
  Json out = Json::object();
  out["order_date"] = r.order_date;
  out["symbol"] = r.symbol;
  out["action_type"] = r.action_type;
  out["net_quantity"] = json::number(r.net_quantity);
  out["weighted_avg_price"] = json::number(r.weighted_avg_price);
  out["num_orders"] = r.num_orders;
  return out;
}

Json to_json(const NetFlowBySymbol& r) {
  Json out = Json::object();
  out["symbol"] = r.symbol;
  out["buyCost"] = json::number(r.buy_cost);
  out["sellProceeds"] = json::number(r.sell_proceeds);
  out["netQuantity"] = json::number(r.net_quantity);
  return out;
}

// The key lists name the payload fields that the bodies read, so a key is spelled the same in both
// places.
void register_transactions_commands(dispatch::CommandTable& table) {
  using dispatch::Args;
  using dispatch::Kind;
  table.add({"import_transaction_csvs", Kind::Sync, {"csvPaths", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const std::vector<std::string> paths = a.text_list("csvPaths");
               // The clock is read here and handed down as a date, so the import code itself does
               // not depend on the current time.
               return to_json(import_transaction_csvs(mgr, paths, a.source(),
                                                      text::local_date_of(a.app().clock())));
             }});
  table.add({"get_transactions_for_symbol",
             Kind::Sync,
             {"symbol", "startDate", "endDate", "source"},
             [](Args& a) {
               auto& mgr = a.conn_mgr();
               // Kept in a local string because the query takes a string_view, which must stay
               // valid for the whole call.
               const std::string symbol = a.text("symbol");
               const auto start = a.opt_text("startDate");
               const auto end = a.opt_text("endDate");
               return json::array(get_transactions_for_symbol(mgr, symbol, start, end, a.source()),
                                  [](const TransactionRow& r) { return to_json(r); });
             }});
  table.add({"get_aggregated_transactions_for_symbol",
             Kind::Sync,
             {"symbol", "startDate", "endDate", "source"},
             [](Args& a) {
               auto& mgr = a.conn_mgr();
               const std::string symbol = a.text("symbol");
               const auto start = a.opt_text("startDate");
               const auto end = a.opt_text("endDate");
               return json::array(
                   get_aggregated_transactions_for_symbol(mgr, symbol, start, end, a.source()),
                   [](const AggregatedTransaction& r) { return to_json(r); });
             }});
  table.add(
      {"get_net_flows_by_symbol", Kind::Sync, {"startDate", "endDate", "source"}, [](Args& a) {
         auto& mgr = a.conn_mgr();
         // Read with text, not opt_text: this query has no open-ended range.
         const std::string start = a.text("startDate");
         const std::string end = a.text("endDate");
         return json::array(get_net_flows_by_symbol(mgr, start, end, a.source()),
                            [](const NetFlowBySymbol& r) { return to_json(r); });
       }});
}

}  // namespace zarn::host::commands
