#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/host/commands/allocation_decisions/records.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// Newest first (confirmation time, else creation time, then id), each with its
// legs in trade-date order. `status` is compared exactly.
std::vector<AllocationDecision> list_allocation_decisions(ConnectionManager& mgr,
                                                          const std::optional<std::string>& status,
                                                          std::optional<DataSource> source);

// Both store the decision and its legs in one transaction, after checking
// every leg it keeps (AppError::Message in words, nothing written): a known
// trade, named once, a source that is a sale, an attributed amount above 0
// and within the purchase's cost or what the confirmed decisions left of the
// sale's proceeds. A dismissal keeps only the legs whose role is exactly
// "source" and takes nothing from a sale. Both return the new decision's id.
std::int64_t confirm_allocation_decision(ConnectionManager& mgr, const ConfirmDecisionInput& input,
                                         std::optional<DataSource> source);
std::int64_t dismiss_proposal(ConnectionManager& mgr, const ConfirmDecisionInput& input,
                              std::optional<DataSource> source);

// A null name or notes keeps the stored value; an unknown id changes nothing.
void update_allocation_decision(ConnectionManager& mgr, std::int64_t id,
                                const std::optional<std::string>& name,
                                const std::optional<std::string>& notes,
                                std::optional<DataSource> source);
// The legs go with the decision; an unknown id changes nothing.
void delete_allocation_decision(ConnectionManager& mgr, std::int64_t id,
                                std::optional<DataSource> source);

}  // namespace zarn::host::commands
