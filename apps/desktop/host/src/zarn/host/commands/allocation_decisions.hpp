/*
 * Gathers the counterfactual, ledger, price and proposal headers behind one include and declares
 * the function that registers the allocation-decision commands.
 */
#pragma once

#include "zarn/host/commands/allocation_decisions/counterfactual.hpp"
#include "zarn/host/commands/allocation_decisions/ledger.hpp"
#include "zarn/host/commands/allocation_decisions/prices.hpp"
#include "zarn/host/commands/allocation_decisions/proposals.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

void register_allocation_decisions_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
