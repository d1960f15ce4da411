#include "zarn/host/commands/transactions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/multi_row_insert.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

constexpr std::string_view kInsertTrade =
    "INSERT OR IGNORE INTO transactions (order_date, settlement_date, symbol, description, "
    "quantity, price, action_type, transaction_type, amount, commission, fees, account_id, "
    "account_name, cash_balance_after) VALUES ";
constexpr std::string_view kTradeValues = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0.0)";
constexpr int kTradeParameters = 13;

constexpr std::string_view kInsertFlow =
    "INSERT OR IGNORE INTO cash_flows (effective_date, amount, flow_type, status, "
    "included_in_performance, description, account_id, source, source_fingerprint) VALUES ";
constexpr std::string_view kFlowValues = "(?, ?, ?, ?, ?, ?, ?, 'imported', ?)";
constexpr int kFlowParameters = 8;

// A movement the broker lists as processing comes again, posted, in a later
// download: the same account, action text and amount to the cent, dated on
// its run date or within ten days after it. Wherever both copies are stored,
// by one import or by two in either order, the posted one stands for the
// movement and the processing one goes, so that it is listed and counted once.
constexpr std::string_view kProcessingWithPostedTwin =
    "source = 'imported' AND status = 'processing' AND EXISTS (SELECT 1 FROM cash_flows q "
    "WHERE q.source = 'imported' AND q.status = 'posted' AND q.account_id IS cash_flows.account_id "
    "AND q.description IS cash_flows.description "
    "AND ROUND(q.amount * 100) = ROUND(cash_flows.amount * 100) "
    "AND q.effective_date >= cash_flows.effective_date "
    "AND q.effective_date <= date(cash_flows.effective_date, '+10 days'))";

// Drops the processing flows whose posted copy is stored and returns how many
// of them the import had just added (`after_id` is the last id before it).
std::int64_t drop_replaced_processing_flows(db::Connection& conn, std::int64_t after_id) {
  const std::int64_t added = conn.query_row<std::int64_t>(
      fmt::format("SELECT count(*) FROM cash_flows WHERE id > ?1 AND {}",
                  kProcessingWithPostedTwin),
      {after_id}, [](const db::Row& r) { return r.get_i64(0); });
  conn.execute(fmt::format("DELETE FROM cash_flows WHERE {}", kProcessingWithPostedTwin), {});
  return added;
}

// The parsed rows in the order they are stored: the trades file by file, then
// the cash flows file by file.
struct ImportRows {
  std::vector<const csv::ParsedTransaction*> trades;
  std::vector<const csv::ParsedCashFlow*> flows;
};

ImportRows import_rows(std::span<const csv::HistoryFile> files) {
  ImportRows rows;
  for (const csv::HistoryFile& file : files) {
    for (const csv::ParsedTransaction& t : file.trades) rows.trades.push_back(&t);
  }
  for (const csv::HistoryFile& file : files) {
    for (const csv::ParsedCashFlow& f : file.cash_flows) rows.flows.push_back(&f);
  }
  return rows;
}

void insert_rows(db::Connection& conn, const ImportRows& rows, TransactionImportResult& result) {
  result.total_transactions_imported = insert_all<csv::ParsedTransaction>(
      conn, kInsertTrade, kTradeValues, kTradeParameters, rows.trades,
      [](db::Statement& stmt, int i, const csv::ParsedTransaction& t) {
        for (const db::Value& v :
             {db::Value(t.order_date), db::Value(t.settlement_date), db::Value(t.symbol),
              db::Value(t.description), db::Value(t.quantity), db::Value(t.price),
              db::Value(t.action_type), db::Value(t.transaction_type), db::Value(t.amount),
              db::Value(t.commission), db::Value(t.fees), db::Value(t.account_id),
              db::to_value(t.account_name)}) {
          stmt.bind_at(i++, v);
        }
      });
  result.duplicates_skipped =
      static_cast<std::int64_t>(rows.trades.size()) - result.total_transactions_imported;
  const std::int64_t last_flow =
      conn.query_row<std::int64_t>("SELECT COALESCE(MAX(id), 0) FROM cash_flows", {},
                                   [](const db::Row& r) { return r.get_i64(0); });
  const std::int64_t flows_added = insert_all<csv::ParsedCashFlow>(
      conn, kInsertFlow, kFlowValues, kFlowParameters, rows.flows,
      [](db::Statement& stmt, int i, const csv::ParsedCashFlow& f) {
        for (const db::Value& v :
             {db::Value(f.effective_date), db::Value(f.amount),
              db::Value(std::string_view(f.is_withdrawal ? "withdrawal" : "deposit")),
              db::Value(f.status), db::Value(std::int64_t{f.is_posted ? 1 : 0}),
              db::Value(f.description), db::Value(f.account_id), db::Value(f.source_fingerprint)}) {
          stmt.bind_at(i++, v);
        }
      });
  // A processing copy that its posted copy replaces is counted as a duplicate.
  result.flows_imported = flows_added - drop_replaced_processing_flows(conn, last_flow);
  result.flows_duplicates_skipped =
      static_cast<std::int64_t>(rows.flows.size()) - result.flows_imported;
}

// What the result names besides the counts: every file's accounts, sorted,
// the distinct symbols of all trades, duplicates included, and what was not read.
void list_what_was_read(std::span<const csv::HistoryFile> files, TransactionImportResult& result) {
  std::set<std::string_view> symbols;
  csv::RowTally rows;
  for (const csv::HistoryFile& file : files) {
    result.accounts_processed.insert(result.accounts_processed.end(), file.accounts.begin(),
                                     file.accounts.end());
    for (const csv::ParsedTransaction& t : file.trades) symbols.insert(t.symbol);
    rows.add(file.rows);
    if (file.unread) result.files_skipped.push_back(file.name + ": " + *file.unread);
  }
  result.rows_read = static_cast<std::int64_t>(rows.read());
  result.rows_skipped = static_cast<std::int64_t>(rows.skipped());
  result.skipped_rows = rows.listed();
  result.amount_read = rows.money_kept();
  result.amount_skipped = rows.money_left_out();
  result.rows_noted = rows.noted();
  result.symbols_found.assign(symbols.begin(), symbols.end());
  std::ranges::sort(result.accounts_processed);
}

// Drops the secondary indexes of the trades table and returns the statements
// that create them again. The unique key stays: the inserts need it to pass
// over duplicates.
std::vector<std::string> drop_trade_indexes(db::Connection& conn) {
  struct Index {
    std::string name, sql;
  };
  const std::vector<Index> indexes = conn.query_all<Index>(
      "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'transactions' "
      "AND sql IS NOT NULL ORDER BY rowid",
      {}, [](const db::Row& r) { return Index{r.get_text(0), r.get_text(1)}; });
  std::vector<std::string> creates;
  for (const Index& index : indexes) {
    std::string quoted;
    for (const char c : index.name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    conn.execute_batch("DROP INDEX \"" + quoted + "\"");
    creates.push_back(index.sql);
  }
  return creates;
}

void create_indexes(db::Connection& conn, std::span<const std::string> creates) {
  for (const std::string& sql : creates) conn.execute_batch(sql);
}

// An import that brings more trades than the table holds builds the
// secondary indexes once after its rows: sorting every entry at the end costs
// a fraction of placing the entries one by one into six trees.
bool builds_indexes_after(db::Connection& conn, const ImportRows& rows) {
  const std::int64_t stored = conn.query_row<std::int64_t>(
      "SELECT count(*) FROM transactions", {}, [](const db::Row& r) { return r.get_i64(0); });
  return static_cast<std::int64_t>(rows.trades.size()) > stored;
}

// One transaction for the whole import; when an insert fails, the rows that
// went in before it are committed (with every index in place) and the failure
// is reported.
void insert_in_transaction(db::Connection& conn, std::span<const csv::HistoryFile> files,
                           TransactionImportResult& result) {
  const ImportRows rows = import_rows(files);
  db::Transaction transaction(conn);
  std::vector<std::string> deferred_indexes;
  try {
    if (builds_indexes_after(conn, rows)) deferred_indexes = drop_trade_indexes(conn);
    insert_rows(conn, rows, result);
  } catch (const db::Error&) {
    if (conn.in_transaction()) {
      try {
        create_indexes(conn, deferred_indexes);
        transaction.commit();
      } catch (const db::Error&) {
        // The insert's failure is the one to report; what could not be
        // committed is rolled back with the transaction.
      }
    }
    throw;
  }
  create_indexes(conn, deferred_indexes);
  transaction.commit();
}

// The connection settings the import runs under, and those it returns to.
struct ImportSettings {
  std::string during;
  std::string after;
};

// Foreign keys are not checked for the import's rows. Statement journals and
// index sorts stay in memory, and the page cache holds every page the import
// writes (it is returned to its size afterwards): a multi-row statement
// touches more pages than a statement journal keeps in memory, and an index
// built after the rows reads the whole table once per index.
ImportSettings import_settings(db::Connection& conn) {
  constexpr int kImportCacheKiB = 64 * 1024;
  const std::int64_t cache_size = conn.query_row<std::int64_t>(
      "PRAGMA cache_size", {}, [](const db::Row& r) { return r.get_i64(0); });
  return {.during = fmt::format(
              "PRAGMA foreign_keys = OFF; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -{}",
              kImportCacheKiB),
          .after = fmt::format(
              "PRAGMA foreign_keys = ON; PRAGMA temp_store = DEFAULT; PRAGMA cache_size = {}",
              cache_size)};
}

// The pragmas do nothing inside a transaction, so a transaction the failure
// left open (a COMMIT refused while another connection reads) is rolled back
// before the usual settings return.
void restore_settings_after_failure(db::Connection& conn, const ImportSettings& settings) {
  try {
    conn.roll_back_open_transaction();
    conn.execute_batch(settings.after);
  } catch (const db::Error&) {
    // The import's own failure is the one to report; a connection whose
    // rollback fails is retired by the connection manager.
  }
}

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

AggregatedTransaction aggregated_transaction(const db::Row& r) {
  return {.order_date = r.get_text(0),
          .symbol = r.get_text(1),
          .action_type = r.get_text(2),
          .net_quantity = r.get_double(3),
          .weighted_avg_price = r.get_double(4),
          .num_orders = r.get_i32(5)};
}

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
  list_what_was_read(files, result);
  const ImportSettings settings = import_settings(conn);
  conn.execute_batch(settings.during);
  try {
    insert_in_transaction(conn, files, result);
  } catch (...) {
    restore_settings_after_failure(conn, settings);
    throw;
  }
  conn.execute_batch(settings.after);
  return result;
}

TransactionImportResult import_transaction_csvs(ConnectionManager& mgr,
                                                std::span<const std::string> csv_paths,
                                                std::optional<DataSource> source,
                                                text::Date today) {
  if (csv_paths.empty()) throw AppError::message("No CSV files selected");
  const std::vector<std::filesystem::path> paths(csv_paths.begin(), csv_paths.end());
  std::vector<csv::HistoryFile> files;
  try {
    files = csv::parse_history_files(paths);
  } catch (const CoreError& e) {
    throw AppError::core(e);
  }
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    return store_imported_transactions(conn, files, today);
  });
}

std::vector<TransactionRow> get_transactions_for_symbol(
    ConnectionManager& mgr, std::string_view symbol, const std::optional<std::string>& start_date,
    const std::optional<std::string>& end_date, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    return conn.query_all<TransactionRow>(
        "SELECT order_date, settlement_date, symbol, description, action_type, quantity, price, "
        "transaction_type, amount, commission, fees, account_id, account_name "
        "FROM transactions WHERE symbol = ?1 AND (?2 IS NULL OR order_date >= ?2) "
        "AND (?3 IS NULL OR order_date <= ?3) ORDER BY order_date DESC",
        {symbol, db::to_value(start_date), db::to_value(end_date)}, transaction_row);
  });
}

std::vector<AggregatedTransaction> get_aggregated_transactions_for_symbol(
    ConnectionManager& mgr, std::string_view symbol, const std::optional<std::string>& start_date,
    const std::optional<std::string>& end_date, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    return conn.query_all<AggregatedTransaction>(
        "SELECT order_date, symbol, action_type, SUM(ABS(quantity)) as net_quantity, "
        "SUM(ABS(quantity) * price) / SUM(ABS(quantity)) as weighted_avg_price, "
        "COUNT(*) as num_orders FROM transactions WHERE symbol = ?1 "
        "AND (?2 IS NULL OR order_date >= ?2) AND (?3 IS NULL OR order_date <= ?3) "
        "GROUP BY order_date, action_type ORDER BY order_date ASC",
        {symbol, db::to_value(start_date), db::to_value(end_date)}, aggregated_transaction);
  });
}

std::vector<NetFlowBySymbol> get_net_flows_by_symbol(ConnectionManager& mgr,
                                                     std::string_view start_date,
                                                     std::string_view end_date,
                                                     std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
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

void register_transactions_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(command(
      "import_transaction_csvs", Kind::Sync, params(arg<TextList>("csvPaths"), source),
      [](Db db, const std::vector<std::string>& paths, MaybeSource source) {
        return import_transaction_csvs(db.mgr, paths, source, text::local_date_of(db.app.clock()));
      }));
  table.add(query("get_transactions_for_symbol", Kind::Sync,
                  params(arg<Text>("symbol"), opt<Date>("startDate"), opt<Date>("endDate"), source),
                  [](Db db, const std::string& symbol, const MaybeText& start, const MaybeText& end,
                     MaybeSource source) {
                    return get_transactions_for_symbol(db.mgr, symbol, start, end, source);
                  }));
  table.add(query("get_aggregated_transactions_for_symbol", Kind::Sync,
                  params(arg<Text>("symbol"), opt<Date>("startDate"), opt<Date>("endDate"), source),
                  [](Db db, const std::string& symbol, const MaybeText& start, const MaybeText& end,
                     MaybeSource source) {
                    return get_aggregated_transactions_for_symbol(db.mgr, symbol, start, end,
                                                                  source);
                  }));
  table.add(query("get_net_flows_by_symbol", Kind::Sync,
                  params(arg<Date>("startDate"), arg<Date>("endDate"), source),
                  [](Db db, const std::string& start, const std::string& end, MaybeSource source) {
                    return get_net_flows_by_symbol(db.mgr, start, end, source);
                  }));
}

}  // namespace zarn::host::commands
