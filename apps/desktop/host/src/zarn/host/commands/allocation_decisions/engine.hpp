#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/commands/allocation_decisions/proposal_records.hpp"

namespace zarn::host::commands {

// One stored trade as the proposal scan reads it. Its texts live as long as
// the proposals made from it: in their storage, or for good.
struct ProposalTransaction {
  std::int64_t id = 0;
  std::string_view order_date;
  std::string_view symbol;
  std::string_view action_type;
  std::string_view account_id;
  double quantity = 0;
  double price = 0;
  double amount = 0;  // signed as stored; only its absolute value counts
};

// For every sale, where its proceeds went: into purchases up to 30 days after
// it (redeployment), into purchases up to 3 days before it (back-funding), or
// what is left of them into cash. Each account's transactions must come by
// order date, then id. Accounts in ascending order; within one, every
// redeployment, then every back-funding, then every trim to cash. `today`
// (UTC) ends the idle period of a trim to cash.
Proposals build_allocation_proposals(std::span<const ProposalTransaction> transactions,
                                     text::Date today);
// The same over trades held elsewhere, in the order above. The proposals keep
// `storage`, which may already hold the trades' texts.
Proposals build_allocation_proposals(std::span<const ProposalTransaction* const> transactions,
                                     text::Date today, ProposalStorage storage = {});

}  // namespace zarn::host::commands
