/*
 * Builds the one table that holds the commands of all modules. Each module adds its own commands
 * through its register function, so a new module needs an include and a call here.
 */
#include "commands/account_aliases.hpp"
#include "commands/allocation_decisions.hpp"
#include "commands/backup.hpp"
#include "commands/benchmark.hpp"
#include "commands/cash_flows.hpp"
#include "commands/cashlike_inclusions.hpp"
#include "commands/categories.hpp"
#include "commands/csv.hpp"
#include "commands/csv_enrichment.hpp"
#include "commands/host.hpp"
#include "commands/market_data.hpp"
#include "commands/onboarding.hpp"
#include "commands/portfolio.hpp"
#include "commands/sleeves.hpp"
#include "commands/snapshot.hpp"
#include "commands/transactions.hpp"
#include "dispatch/command_table.hpp"

namespace zarn::host::dispatch {

// The order of the calls is the order in which the table lists its commands, and so the order of
// the generated vocabulary. Names share one space across modules: registering the same name in two
// of them is a programming error.
CommandTable build_command_table() {
  CommandTable table;
  commands::register_host_commands(table);
  commands::register_portfolio_commands(table);
  commands::register_transactions_commands(table);
  commands::register_cash_flows_commands(table);
  commands::register_allocation_decisions_commands(table);
  commands::register_sleeves_commands(table);
  commands::register_benchmark_commands(table);
  commands::register_backup_commands(table);
  commands::register_csv_enrichment_commands(table);
  commands::register_market_data_commands(table);
  commands::register_categories_commands(table);
  commands::register_cashlike_inclusions_commands(table);
  commands::register_account_aliases_commands(table);
  commands::register_snapshot_commands(table);
  commands::register_csv_commands(table);
  commands::register_onboarding_commands(table);
  return table;
}

}  // namespace zarn::host::dispatch
