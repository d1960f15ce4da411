#include "commands/allocation_decisions.hpp"
#include "commands/backup.hpp"
#include "commands/benchmark.hpp"
#include "commands/cash_flows.hpp"
#include "commands/host.hpp"
#include "commands/portfolio.hpp"
#include "commands/sleeves.hpp"
#include "commands/transactions.hpp"
#include "dispatch/command_table.hpp"

namespace zarn::host::dispatch {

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
  return table;
}

}  // namespace zarn::host::dispatch
