#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/commands/allocation_decisions/stable_store.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// Written for an idle period whose dates do not parse.
inline constexpr std::int64_t kUnparsedDays = 9223372036854775807;

struct ConfidenceFactors {
  double timing = 0;
  double amount_match = 0;
  double idle_duration = 0;
  double cleanliness = 0;
};

// The texts and lists of a proposal are views into the storage of the
// `Proposals` that hold it.
struct ProposalLeg {
  std::int64_t transaction_id = 0;
  std::string_view order_date;
  std::string_view symbol;
  std::string_view action_type;  // "SELL" on the source side, "BUY" on the destination side
  double quantity = 0;
  double price = 0;
  double amount = 0;
  double amount_attributed = 0;
};

struct AllocationProposal {
  std::string_view account_id;
  std::span<const std::string_view> source_symbols;
  std::span<const std::string_view> destination_symbols;
  std::string_view destination_type;
  std::string_view idle_start;
  std::string_view idle_end;
  std::int64_t idle_days = 0;
  double total_proceeds = 0;
  double total_redeployed = 0;
  double leftover_cash = 0;
  double confidence_score = 0;
  ConfidenceFactors confidence_factors;
  std::string_view rationale;
  std::span<const ProposalLeg> legs;
};

// What proposals point into: their texts, symbol lists and legs, and the
// texts of the trades they were made from. Kept in chunks that never move, so
// a scan allocates little and copies nothing twice.
struct ProposalStorage {
  TextStore texts;
  StableStore<std::string_view> symbols{1024};
  StableStore<ProposalLeg> legs{512};
};

// Proposals with the storage they point into; moving them keeps every view valid.
struct Proposals {
  ProposalStorage storage;
  std::vector<AllocationProposal> list;
};

// Whole days from `from` to `to` (negative when `to` is earlier), both strict
// "%Y-%m-%d"; kUnparsedDays when either does not parse.
std::int64_t days_between(std::string_view from, std::string_view to);

// Rounded half away from zero and saturated to the 64-bit range; NaN gives 0.
std::int64_t saturating_round(double v);
// A ratio as a whole-number percentage.
std::int64_t percentage(double ratio);

// A proposal's rationale, held inline rather than on the heap: the longest, a
// back-funding with every number at its widest, takes 106 bytes.
class Rationale {
 public:
  static constexpr std::size_t kCapacity = 128;

  // `write(p)` writes at most kCapacity bytes at `p` and returns their end.
  template <typename Write>
  explicit Rationale(Write write) {
    size_ = static_cast<std::size_t>(write(bytes_.data()) - bytes_.data());
  }

  std::string_view text() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kCapacity> bytes_{};
  std::size_t size_ = 0;
};

// Factors, score and rationale of one proposal.
struct Scoring {
  ConfidenceFactors factors;
  double score = 0;
  Rationale rationale;
};

Scoring score_redeployment(double proceeds, double redeployed, std::int64_t idle_days);
Scoring score_back_funding(double proceeds, double attributed, std::int64_t idle_days,
                           std::size_t buys);
Scoring score_trim_to_cash(double ratio);

// About the length of the JSON text of `proposals`, a little over rather
// than under.
std::size_t text_size_estimate(std::span<const AllocationProposal> proposals);

constexpr auto fields(json::Of<ConfidenceFactors>) {
  using C = ConfidenceFactors;
  return std::tuple{
      json::field("timing", &C::timing),
      json::field("amount_match", &C::amount_match),
      json::field("idle_duration", &C::idle_duration),
      json::field("cleanliness", &C::cleanliness),
  };
}

constexpr auto fields(json::Of<ProposalLeg>) {
  using P = ProposalLeg;
  return std::tuple{
      json::field("transaction_id", &P::transaction_id),
      json::field("order_date", &P::order_date),
      json::field("symbol", &P::symbol),
      json::field("action_type", &P::action_type),
      json::field("quantity", &P::quantity),
      json::field("price", &P::price),
      json::field("amount", &P::amount),
      json::field("amount_attributed", &P::amount_attributed),
  };
}

constexpr auto fields(json::Of<AllocationProposal>) {
  using A = AllocationProposal;
  return std::tuple{
      json::field("account_id", &A::account_id),
      json::field("source_symbols", &A::source_symbols),
      json::field("destination_symbols", &A::destination_symbols),
      json::field("destination_type", &A::destination_type),
      json::field("idle_start", &A::idle_start),
      json::field("idle_end", &A::idle_end),
      json::field("idle_days", &A::idle_days),
      json::field("total_proceeds", &A::total_proceeds),
      json::field("total_redeployed", &A::total_redeployed),
      json::field("leftover_cash", &A::leftover_cash),
      json::field("confidence_score", &A::confidence_score),
      json::field("confidence_factors", &A::confidence_factors),
      json::field("rationale", &A::rationale),
      json::field("legs", &A::legs),
  };
}

}  // namespace zarn::host::commands
