#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "body_answer.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/commands/allocation_decisions/proposal_records.hpp"
#include "zarn/host/commands/allocation_decisions/records.hpp"
#include "zarn/testkit/databases.hpp"

namespace zarn::testing {

// Migrated databases with helpers that store trades and prices directly.
struct DecisionDatabases : ManagedDatabases {
  // A trade at `price`; sales are stored with a negative quantity and a
  // positive amount, as the history import stores them. Returns its id.
  std::int64_t trade(std::string_view date, std::string_view symbol, std::string_view action,
                     double shares, double price, std::string_view account = "Z1234") {
    const double sign = action == "SELL" ? -1 : 1;
    return on_user([&](db::Connection& conn) {
      conn.execute(
          "INSERT INTO transactions (order_date, settlement_date, symbol, quantity, price, "
          "action_type, amount, account_id) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7)",
          {date, symbol, sign * shares, price, action, -sign * shares * price, account});
      return conn.last_insert_rowid();
    });
  }

  void symbol(db::Connection& conn, std::string_view symbol) {
    conn.execute("INSERT OR IGNORE INTO symbols (symbol, description) VALUES (?1, ?1)", {symbol});
  }

  // A market-data row; a null price stays NULL.
  void market_price(std::string_view sym, std::optional<double> price) {
    on_user([&](db::Connection& conn) {
      symbol(conn, sym);
      conn.execute("INSERT INTO market_data (symbol, current_price) VALUES (?1, ?2)",
                   {sym, db::to_value(price)});
    });
  }

  void holding(std::string_view sym) {
    on_user([&](db::Connection& conn) {
      symbol(conn, sym);
      conn.execute("INSERT INTO holdings (symbol, account_name, quantity) VALUES (?1, 'Main', 1)",
                   {sym});
    });
  }

  // Runs one command of the program's table as the dispatcher would.
  nlohmann::ordered_json call(std::string_view name, const nlohmann::ordered_json& payload,
                              std::string market_base_url = "") {
    host::AppContext app;
    app.conn_mgr = std::shared_ptr<host::ConnectionManager>(std::shared_ptr<void>(), &mgr);
    app.market_base_url = std::move(market_base_url);
    const host::dispatch::CommandTable table = host::build_command_table();
    const host::dispatch::Command* command = table.find(name);
    host::dispatch::Args args(name, command->keys, &payload, app);
    return body_answer(*command, args);
  }

  void stored_close(std::string_view sym, std::string_view date, double price) {
    on_user([&](db::Connection& conn) {
      conn.execute(
          "INSERT INTO counterfactual_prices (symbol, as_of_date, price) VALUES (?1, ?2, ?3)",
          {sym, date, price});
    });
  }
};

// The request the front-end builds from a proposal: sale legs as sources,
// purchase legs as destinations.
inline host::commands::ConfirmDecisionInput input_of(const host::commands::AllocationProposal& p) {
  host::commands::ConfirmDecisionInput in;
  in.account_id = p.account_id;
  in.idle_start = p.idle_start;
  in.idle_end = p.idle_end;
  in.confidence_score = p.confidence_score;
  in.destination_type = p.destination_type;
  for (const auto& leg : p.legs) {
    in.legs.push_back({leg.transaction_id, leg.action_type == "SELL" ? "source" : "destination",
                       leg.amount_attributed});
  }
  return in;
}

}  // namespace zarn::testing
