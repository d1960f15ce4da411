/*
 * Brings the headers for allocation decisions together under one include and declares the function
 * that registers their commands.
 */
#pragma once

#include "commands/allocation_decisions/counterfactual.hpp"
#include "commands/allocation_decisions/ledger.hpp"
#include "commands/allocation_decisions/prices.hpp"
#include "commands/allocation_decisions/proposals.hpp"
#include "dispatch/command_table.hpp"

namespace zarn::host::commands {

void register_allocation_decisions_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
