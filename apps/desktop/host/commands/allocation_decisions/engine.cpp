/*
 * Proposes, account by account, where the money of each sale went. Neighbouring trades are first
 * merged into fill groups, then AccountScan makes three passes over the sales: purchases after the
 * sale, purchases just before it, and last the part left as cash. The passes share two records:
 * remaining_, the money of each sale not yet attributed, and claimed_, the purchases already used,
 * so that no purchase is counted for two sales. The transactions of an account must arrive in date
 * order, because grouping looks only at the previous group and the window scans stop at the first
 * group out of range.
 */
#include "commands/allocation_decisions/engine.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace zarn::host::commands {

namespace {

constexpr std::string_view kMoneyMarket = "SPAXX**";
// Measured from the group's latest trade and inclusive, so trades on the 1st, 8th and 15th form
// one group, although it spans two weeks.
constexpr long long kFillGapDays = 7;
// Counted from the sale's last trade to the purchase group's first; day 30 still belongs.
constexpr long long kRedeployWindowDays = 30;
constexpr long long kBackFundWindowDays = 3;
// Purchases may exceed the sale a little: a sale of 10000 accepts up to 11000, and beyond that no
// redeployment is proposed.
constexpr double kRedeployOvershoot = 1.1;
constexpr double kMinCashRatio = 0.1;

// A run of trades of one symbol and action, each within a week of the previous.
struct FillGroup {
  std::string symbol;
  std::string action_type;
  std::vector<std::int64_t> transaction_ids;
  std::string first_date;
  std::string last_date;
  // The sum of absolute amounts, so it is positive for sales and purchases alike.
  double total = 0;

  // Any other action type makes both tests false. Such a group is passed over by the scans but
  // still separates the trades on either side of it.
  bool is_sell() const { return action_type == "SELL"; }
  bool is_buy() const { return action_type == "BUY"; }
};

// Whole days from `from` to `to`, or nothing when either does not parse.
std::optional<long long> day_gap(std::string_view from, std::string_view to) {
  const auto a = text::parse_date(from);
  const auto b = text::parse_date(to);
  if (!a || !b) return std::nullopt;
  return text::days_between(*a, *b);
}

// Only the last group can be extended. Buying ORLG, then HLINX, then ORLG again gives three groups
// even within a week, and a date that does not parse starts a new group.
std::vector<FillGroup> fill_groups(std::span<const ProposalTransaction* const> txns) {
  std::vector<FillGroup> groups;
  for (const ProposalTransaction* t : txns) {
    if (!groups.empty()) {
      FillGroup& last = groups.back();
      const auto gap = day_gap(last.last_date, t->order_date);
      if (t->symbol == last.symbol && t->action_type == last.action_type && gap &&
          *gap <= kFillGapDays) {
        last.transaction_ids.push_back(t->id);
        last.last_date = t->order_date;
        last.total += std::abs(t->amount);
        continue;
      }
    }
    groups.push_back(
        {t->symbol, t->action_type, {t->id}, t->order_date, t->order_date, std::abs(t->amount)});
  }
  return groups;
}

void add_unique(std::vector<std::string>& list, const std::string& s) {
  if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

ProposalLeg leg_of(const ProposalTransaction& t, double attributed) {
  return {t.id, t.order_date, t.symbol, t.action_type, t.quantity, t.price, t.amount, attributed};
}

// The proposals of one account, whose transactions are in scan order.
class AccountScan {
 public:
  // Keeps a reference to the account id and pointers to the transactions, so both must outlive the
  // scan.
  AccountScan(const std::string& account_id, std::span<const ProposalTransaction* const> txns)
      : account_id_(account_id), groups_(fill_groups(txns)) {
    for (const ProposalTransaction* t : txns) by_id_.emplace(t->id, t);
    // Only sales get an entry, starting at their full total.
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i].is_sell()) remaining_[i] = groups_[i].total;
    }
  }

  // The order of the passes decides who gets a purchase. Later purchases are matched for all sales
  // before any earlier ones, and within a pass the earlier sale chooses first. Trimming comes last
  // because it reports what the other two have left in remaining_.
  void run(text::Date today, std::vector<AllocationProposal>& out) {
    for (std::size_t s = 0; s < groups_.size(); ++s) {
      if (groups_[s].is_sell() && remaining(s) > 0) redeploy(s, out);
    }
    for (std::size_t s = 0; s < groups_.size(); ++s) {
      if (groups_[s].is_sell() && remaining(s) > 0) back_fund(s, out);
    }
    for (std::size_t s = 0; s < groups_.size(); ++s) {
      if (groups_[s].is_sell()) trim_to_cash(s, today, out);
    }
  }

 private:
  double remaining(std::size_t s) const {
    const auto it = remaining_.find(s);
    return it == remaining_.end() ? 0 : it->second;
  }

  const ProposalTransaction* find(std::int64_t id) const {
    const auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
  }

  // Counts whole transactions: one that was only partly attributed is claimed and adds nothing
  // here.
  double unclaimed(const FillGroup& g) const {
    double sum = 0;
    for (const std::int64_t id : g.transaction_ids) {
      if (claimed_.contains(id)) continue;
      if (const ProposalTransaction* t = find(id)) sum += std::abs(t->amount);
    }
    return sum;
  }

  // The sale's legs, each carrying `fraction` of its amount.
  std::vector<ProposalLeg> sale_legs(const FillGroup& sale, double fraction) const {
    std::vector<ProposalLeg> legs;
    for (const std::int64_t id : sale.transaction_ids) {
      if (const ProposalTransaction* t = find(id)) {
        legs.push_back(leg_of(*t, std::abs(t->amount) * fraction));
      }
    }
    return legs;
  }

  // Guards against dividing by zero and never exceeds 1, so no sale leg carries more than its own
  // amount.
  static double attribution_fraction(double covered, double proceeds) {
    return proceeds > 0 ? std::min(covered / proceeds, 1.0) : 0;
  }

  AllocationProposal proposal(const FillGroup& sale) const {
    AllocationProposal p;
    p.account_id = account_id_;
    p.source_symbols = {sale.symbol};
    return p;
  }

  static void apply(AllocationProposal& p, Scoring scoring) {
    p.confidence_factors = scoring.factors;
    p.confidence_score = scoring.score;
    p.rationale = std::move(scoring.rationale);
  }

  // Purchases of other symbols in the 30 days after the sale; another
  // symbol's sale ends the window.
  void redeploy(std::size_t s, std::vector<AllocationProposal>& out) {
    const FillGroup& sale = groups_[s];
    std::vector<const FillGroup*> candidates;
    double matched = 0;
    for (std::size_t g = s + 1; g < groups_.size(); ++g) {
      const FillGroup& group = groups_[g];
      const auto gap = day_gap(sale.last_date, group.first_date);
      // Groups are in date order, so nothing after this one can be back inside the window.
      if (!gap || *gap > kRedeployWindowDays) break;
      if (group.is_buy()) {
        if (group.symbol == sale.symbol) continue;
        const double amount = unclaimed(group);
        if (amount > 0) {
          candidates.push_back(&group);
          matched += amount;
        }
      } else if (group.is_sell() && group.symbol != sale.symbol) {
        // Purchases from here on are left to that other sale. A further sale of the same symbol
        // does not end the window.
        break;
      }
    }
    if (candidates.empty()) return;
    const double proceeds = sale.total;
    // Nothing has been claimed yet, so these purchases stay free for other sales and this sale
    // goes on to the later passes whole.
    if (matched > kRedeployOvershoot * proceeds) return;
    // Purchases of 8000 against a sale of 10000 cover 8000 and leave 2000 for the later passes.
    // Purchases of 10500 cover only 10000.
    const double covered = std::min(matched, remaining(s));
    if (!(covered > 0)) return;

    AllocationProposal p = proposal(sale);
    p.destination_type = "security";
    p.idle_start = sale.last_date;
    p.idle_end = candidates.front()->first_date;
    p.idle_days = days_between(p.idle_start, p.idle_end);
    p.legs = sale_legs(sale, attribution_fraction(covered, proceeds));

    // Spent on the purchases in order, the last one perhaps in part: a budget of 10000 over 6000
    // and 4500 attributes 6000 and 4000.
    double budget = covered;
    bool done = false;
    for (const FillGroup* group : candidates) {
      add_unique(p.destination_symbols, group->symbol);
      for (const std::int64_t id : group->transaction_ids) {
        if (claimed_.contains(id)) continue;
        const ProposalTransaction* t = find(id);
        if (t == nullptr) continue;
        const double take = std::min(std::abs(t->amount), budget);
        if (!(take > 0)) {
          done = true;
          break;
        }
        p.legs.push_back(leg_of(*t, take));
        // The purchase is claimed whole even when only part of it was attributed, so no other sale
        // can use the rest.
        claimed_.insert(id);
        budget -= take;
        if (!(budget > 0)) {
          done = true;
          break;
        }
      }
      if (done) break;
    }
    remaining_[s] -= covered;

    p.total_proceeds = proceeds;
    p.total_redeployed = matched;
    p.leftover_cash = proceeds - matched > 0 ? proceeds - matched : 0;
    apply(p, score_redeployment(proceeds, matched, p.idle_days));
    out.push_back(std::move(p));
  }

  // Purchases of other symbols in the 3 days before the sale, which the sale
  // paid for after the fact.
  void back_fund(std::size_t s, std::vector<AllocationProposal>& out) {
    const FillGroup& sale = groups_[s];
    std::vector<const FillGroup*> candidates;
    // Walks back from the group before the sale. The test comes before the decrement, so the
    // unsigned index stops after 0 and a sale in the first group has nothing to scan.
    for (std::size_t g = s; g-- > 0;) {
      const FillGroup& group = groups_[g];
      const auto gap = day_gap(group.last_date, sale.first_date);
      if (!gap || *gap > kBackFundWindowDays) break;
      if (group.is_buy()) {
        if (group.symbol != sale.symbol && unclaimed(group) > 0) candidates.push_back(&group);
      } else if (group.is_sell() && group.symbol != sale.symbol) {
        break;
      }
    }
    if (candidates.empty()) return;
    // The backward walk collected the newest purchases first; sorting lets the oldest use the
    // budget first. Dates are compared as text, which needs a form that sorts by time, such as
    // 2026-04-08.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const FillGroup* a, const FillGroup* b) { return a->first_date < b->first_date; });

    struct Allocation {
      const ProposalTransaction* txn;
      double amount;
    };
    std::vector<Allocation> allocations;
    // Only what redeployment left: with 2000 remaining, an earlier purchase of 3000 is attributed
    // 2000.
    double budget = remaining(s);
    double sum = 0;
    for (const FillGroup* group : candidates) {
      for (const std::int64_t id : group->transaction_ids) {
        if (claimed_.contains(id)) continue;
        if (!(budget > 0)) break;
        const ProposalTransaction* t = find(id);
        if (t == nullptr) continue;
        const double take = std::min(std::abs(t->amount), budget);
        allocations.push_back({t, take});
        sum += take;
        budget -= take;
      }
      if (!(budget > 0)) break;
    }
    if (allocations.empty()) return;
    const double proceeds = sale.total;
    const double covered = std::min(sum, remaining(s));

    AllocationProposal p = proposal(sale);
    p.destination_type = "security";
    // The idle period runs from the earliest purchase the sale paid for.
    p.idle_start = std::min_element(allocations.begin(), allocations.end(),
                                    [](const Allocation& a, const Allocation& b) {
                                      return a.txn->order_date < b.txn->order_date;
                                    })
                       ->txn->order_date;
    p.idle_end = sale.last_date;
    p.idle_days = days_between(p.idle_start, sale.first_date);
    p.legs = sale_legs(sale, attribution_fraction(covered, proceeds));
    for (const Allocation& a : allocations) {
      add_unique(p.destination_symbols, a.txn->symbol);
      p.legs.push_back(leg_of(*a.txn, a.amount));
      claimed_.insert(a.txn->id);
    }
    remaining_[s] -= covered;

    p.total_proceeds = proceeds;
    p.total_redeployed = sum;
    p.leftover_cash = 0;
    apply(p, score_back_funding(proceeds, sum, p.idle_days, allocations.size()));
    out.push_back(std::move(p));
  }

  // What neither kind attributed, when it is at least a tenth of the sale.
  void trim_to_cash(std::size_t s, text::Date today, std::vector<AllocationProposal>& out) const {
    const FillGroup& sale = groups_[s];
    const double proceeds = sale.total;
    if (!(proceeds > 0)) return;
    const double left = remaining(s);
    const double ratio = left / proceeds;
    if (ratio < kMinCashRatio) return;

    AllocationProposal p = proposal(sale);
    p.destination_symbols = {std::string(kMoneyMarket)};
    p.destination_type = "cash";
    p.idle_start = sale.last_date;
    // The money has not been spent, so its idle period runs up to today.
    p.idle_end = text::format_date(today);
    p.idle_days = days_between(p.idle_start, p.idle_end);
    p.total_proceeds = left;
    p.total_redeployed = 0;
    p.leftover_cash = left;
    p.legs = sale_legs(sale, std::min(ratio, 1.0));
    apply(p, score_trim_to_cash(ratio));
    out.push_back(std::move(p));
  }

  const std::string& account_id_;
  std::vector<FillGroup> groups_;
  std::unordered_map<std::int64_t, const ProposalTransaction*> by_id_;
  // Keyed by the index of the sale in groups_, which therefore must not change after construction.
  std::map<std::size_t, double> remaining_;
  std::set<std::int64_t> claimed_;
};

}  // namespace

std::vector<AllocationProposal> build_allocation_proposals(
    std::span<const ProposalTransaction> transactions, text::Date today) {
  // The map orders the proposals by account id, while each list keeps the order of the input,
  // which fill_groups relies on. The pointers refer to the caller's transactions.
  std::map<std::string, std::vector<const ProposalTransaction*>> accounts;
  for (const ProposalTransaction& t : transactions) accounts[t.account_id].push_back(&t);

  std::vector<AllocationProposal> out;
  for (const auto& [account_id, txns] : accounts) {
    // A fresh scan for each account, so a sale in one account is never matched with a purchase in
    // another.
    AccountScan(account_id, txns).run(today, out);
  }
  return out;
}

}  // namespace zarn::host::commands
