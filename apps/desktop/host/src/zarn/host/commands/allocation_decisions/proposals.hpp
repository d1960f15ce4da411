#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/commands/allocation_decisions/proposal_records.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// One leg as far as telling proposals apart goes: quantity to 1/10000 of a
// share and price to the cent.
struct LegKey {
  std::string order_date;
  std::string symbol;
  std::int64_t quantity_key = 0;
  std::int64_t price_key = 0;

  auto operator<=>(const LegKey&) const = default;
};

LegKey leg_key(std::string_view order_date, std::string_view symbol, double quantity, double price);

struct ProposalSignature {
  std::vector<LegKey> sells;  // ascending
  std::string destination_type;
  std::vector<LegKey> buys;  // ascending

  auto operator<=>(const ProposalSignature&) const = default;
};

ProposalSignature proposal_signature(const AllocationProposal& proposal);

// At least 4 bytes and not the placeholder "History".
bool is_real_account_id(std::string_view account_id);

// Proposals over the trades of the last `lookback_days` days (365 when absent)
// before `today` (UTC), without duplicates and without those already decided:
// a confirmed decision hides the proposal with its legs and destination type,
// a dismissal (which keeps only the sale legs) every proposal with its sale
// legs and destination type.
Proposals propose_allocation_decisions(ConnectionManager& mgr,
                                       const std::optional<std::string>& account_id,
                                       std::optional<std::int64_t> lookback_days,
                                       std::optional<DataSource> source, text::Date today);

}  // namespace zarn::host::commands
