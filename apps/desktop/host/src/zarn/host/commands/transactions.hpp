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
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

struct TransactionImportResult {
  std::int64_t total_transactions_imported = 0;
  std::int64_t duplicates_skipped = 0;
  std::vector<std::string> accounts_processed;  // one per file, sorted
  std::vector<std::string> symbols_found;       // distinct, sorted
  std::string import_date;
  std::int64_t flows_imported = 0;
  std::int64_t flows_duplicates_skipped = 0;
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

void write(json::Writer& w, const TransactionImportResult& r);
void write(json::Writer& w, const TransactionRow& r);
void write(json::Writer& w, const AggregatedTransaction& r);
void write(json::Writer& w, const NetFlowBySymbol& r);

void register_transactions_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
