/*
 * Assembles the command table by passing one empty table through the register function of one
 * command family after another. The functions take the table by reference and add their own
 * entries, so a command's name, arguments and handler are settled with its family, not here. A new
 * family needs both its include and its call here before its commands appear in the table.
 */
#include "zarn/host/command_registry.hpp"

#include "zarn/host/commands/account_aliases.hpp"
#include "zarn/host/commands/allocation_decisions.hpp"
#include "zarn/host/commands/backup.hpp"
#include "zarn/host/commands/benchmark.hpp"
#include "zarn/host/commands/cash_flows.hpp"
#include "zarn/host/commands/cashlike_inclusions.hpp"
#include "zarn/host/commands/categories.hpp"
#include "zarn/host/commands/csv.hpp"
#include "zarn/host/commands/csv_enrichment.hpp"
#include "zarn/host/commands/database_check.hpp"
#include "zarn/host/commands/host.hpp"
#include "zarn/host/commands/market_data.hpp"
#include "zarn/host/commands/onboarding.hpp"
#include "zarn/host/commands/portfolio.hpp"
#include "zarn/host/commands/sleeves.hpp"
#include "zarn/host/commands/snapshot.hpp"
#include "zarn/host/commands/transactions.hpp"

namespace zarn::host {

dispatch::CommandTable build_command_table() {
  // Filled in place by the calls below and then handed to the caller by value, so no shared table
  // stays behind.
  dispatch::CommandTable table;
  commands::register_host_commands(table);
  commands::register_portfolio_commands(table);
  commands::register_transactions_commands(table);
  commands::register_cash_flows_commands(table);
  commands::register_allocation_decisions_commands(table);
  commands::register_sleeves_commands(table);
  commands::register_benchmark_commands(table);
  commands::register_backup_commands(table);
  commands::register_database_check_commands(table);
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

}  // namespace zarn::host
