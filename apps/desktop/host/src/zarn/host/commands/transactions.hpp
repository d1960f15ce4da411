#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/csv_import/transaction_parser_files.hpp"
#include "zarn/core/sqlite/connection.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/commands/skipped_rows.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

struct TransactionImportResult {
  std::int64_t total_transactions_imported = 0;
  std::int64_t duplicates_skipped = 0;
  std::vector<std::string> accounts_processed;  // one per file, sorted
  std::vector<std::string> symbols_found;       // distinct, sorted
  std::string import_date;
  std::int64_t flows_imported = 0;
  std::int64_t flows_duplicates_skipped = 0;
  std::int64_t rows_read = 0;
  std::int64_t rows_skipped = 0;              // data rows left out
  std::vector<csv::SkippedRow> skipped_rows;  // the first of them, each with its reason
  double amount_read = 0;                     // the money of every row read
  double amount_skipped = 0;                  // the money of every row left out
  std::vector<csv::SkippedRow> rows_noted;    // kept, with a field read from another
  std::vector<std::string> files_skipped;     // "name: why" for each file that gave nothing
};

struct TransactionRow {
  std::string order_date;
  std::string settlement_date;
  std::string symbol;
  std::string description;
  std::string action_type;
  double quantity = 0;
  double price = 0;
  std::string transaction_type;
  double amount = 0;
  double commission = 0;
  double fees = 0;
  std::string account_id;
  std::optional<std::string> account_name;
};

struct AggregatedTransaction {
  std::string order_date;
  std::string symbol;
  std::string action_type;
  double net_quantity = 0;
  double weighted_avg_price = 0;
  std::int32_t num_orders = 0;
};

struct NetFlowBySymbol {
  std::string symbol;
  double buy_cost = 0;
  double sell_proceeds = 0;
  double net_quantity = 0;
};

// Parses the history files before any lock is taken, then stores their
// trades and cash flows on the user database. `today` is the local date.
TransactionImportResult import_transaction_csvs(ConnectionManager& mgr,
                                                std::span<const std::string> csv_paths,
                                                std::optional<DataSource> source, text::Date today);

// The store step of the import on a connection the caller holds: every insert
// in one transaction, each row that went in kept even when a later one fails,
// foreign-key enforcement off for the inserts and on again on every path.
TransactionImportResult store_imported_transactions(db::Connection& conn,
                                                    std::span<const csv::HistoryFile> files,
                                                    text::Date today);

std::vector<TransactionRow> get_transactions_for_symbol(
    ConnectionManager& mgr, std::string_view symbol, const std::optional<std::string>& start_date,
    const std::optional<std::string>& end_date, std::optional<DataSource> source);

std::vector<AggregatedTransaction> get_aggregated_transactions_for_symbol(
    ConnectionManager& mgr, std::string_view symbol, const std::optional<std::string>& start_date,
    const std::optional<std::string>& end_date, std::optional<DataSource> source);

std::vector<NetFlowBySymbol> get_net_flows_by_symbol(ConnectionManager& mgr,
                                                     std::string_view start_date,
                                                     std::string_view end_date,
                                                     std::optional<DataSource> source);

constexpr auto fields(json::Of<TransactionImportResult>) {
  using T = TransactionImportResult;
  return std::tuple{
      json::field("total_transactions_imported", &T::total_transactions_imported),
      json::field("duplicates_skipped", &T::duplicates_skipped),
      json::field("accounts_processed", &T::accounts_processed),
      json::field("symbols_found", &T::symbols_found),
      json::field("import_date", &T::import_date),
      json::field("flows_imported", &T::flows_imported),
      json::field("flows_duplicates_skipped", &T::flows_duplicates_skipped),
      json::field("rows_read", &T::rows_read),
      json::field("rows_skipped", &T::rows_skipped),
      json::field("skipped_rows", &T::skipped_rows),
      json::field("amount_read", &T::amount_read),
      json::field("amount_skipped", &T::amount_skipped),
      json::field("rows_noted", &T::rows_noted),
      json::field("files_skipped", &T::files_skipped),
  };
}

constexpr auto fields(json::Of<TransactionRow>) {
  using T = TransactionRow;
  return std::tuple{
      json::field("order_date", &T::order_date),
      json::field("settlement_date", &T::settlement_date),
      json::field("symbol", &T::symbol),
      json::field("description", &T::description),
      json::field("action_type", &T::action_type),
      json::field("quantity", &T::quantity),
      json::field("price", &T::price),
      json::field("transaction_type", &T::transaction_type),
      json::field("amount", &T::amount),
      json::field("commission", &T::commission),
      json::field("fees", &T::fees),
      json::field("account_id", &T::account_id),
      json::field("account_name", &T::account_name),
  };
}

constexpr auto fields(json::Of<AggregatedTransaction>) {
  using A = AggregatedTransaction;
  return std::tuple{
      json::field("order_date", &A::order_date),
      json::field("symbol", &A::symbol),
      json::field("action_type", &A::action_type),
      json::field("net_quantity", &A::net_quantity),
      json::field("weighted_avg_price", &A::weighted_avg_price),
      json::field("num_orders", &A::num_orders),
  };
}

constexpr auto fields(json::Of<NetFlowBySymbol>) {
  using N = NetFlowBySymbol;
  return std::tuple{
      json::field("symbol", &N::symbol),
      json::field("buyCost", &N::buy_cost),
      json::field("sellProceeds", &N::sell_proceeds),
      json::field("netQuantity", &N::net_quantity),
  };
}

void register_transactions_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
