#include "zarn/host/commands/allocation_decisions/engine.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "zarn/host/commands/allocation_decisions/same_text.hpp"

namespace zarn::host::commands {

namespace {

constexpr std::string_view kMoneyMarket = "SPAXX**";
constexpr long long kFillGapDays = 7;
constexpr long long kRedeployWindowDays = 30;
constexpr long long kBackFundWindowDays = 3;
constexpr double kRedeployOvershoot = 1.1;
constexpr double kMinCashRatio = 0.1;

// One trade of the account and its order date as a day number, or nothing
// when the date does not parse.
struct Trade {
  const ProposalTransaction* txn;
  std::optional<long long> day;
};

// A run of trades of one symbol and action, each within a week of the
// previous: trades [begin, end) of the account's scan order.
struct FillGroup {
  // The group of the one trade at `at`. Made in its place in the list: a
  // braced copy would be read back from the stack in wider loads than it was
  // stored with, which stalls.
  FillGroup(std::size_t at, const Trade& trade)
      : begin(at),
        end(at + 1),
        symbol(trade.txn->symbol),
        action_type(trade.txn->action_type),
        first_date(trade.txn->order_date),
        last_date(trade.txn->order_date),
        first_day(trade.day),
        last_day(trade.day),
        total(std::abs(trade.txn->amount)) {}

  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view symbol;
  std::string_view action_type;
  std::string_view first_date;
  std::string_view last_date;
  std::optional<long long> first_day;
  std::optional<long long> last_day;
  double total = 0;

  bool is_sell() const { return same_text(action_type, "SELL"); }
  bool is_buy() const { return same_text(action_type, "BUY"); }
};

// Whole days from one trade date to another, or nothing when either does not parse.
std::optional<long long> day_gap(std::optional<long long> from, std::optional<long long> to) {
  if (!from || !to) return std::nullopt;
  return *to - *from;
}

// The same as an idle period's length.
std::int64_t idle_days(std::optional<long long> from, std::optional<long long> to) {
  return day_gap(from, to).value_or(kUnparsedDays);
}

// Sorts by first date, keeping the order of groups that start on one day; the
// lists are a handful long.
void sort_by_first_date(std::vector<const FillGroup*>& groups) {
  for (std::size_t i = 1; i < groups.size(); ++i) {
    const FillGroup* g = groups[i];
    std::size_t j = i;
    for (; j > 0 && g->first_date < groups[j - 1]->first_date; --j) groups[j] = groups[j - 1];
    groups[j] = g;
  }
}

std::optional<long long> day_number(std::string_view date) {
  const auto parsed = text::parse_date(date);
  if (!parsed) return std::nullopt;
  return std::chrono::sys_days(*parsed).time_since_epoch().count();
}

std::vector<Trade> trades_of(std::span<const ProposalTransaction* const> txns) {
  std::vector<Trade> trades;
  trades.reserve(txns.size());
  // Trades come by date, so a day's run parses its date once.
  std::optional<long long> day;
  for (const ProposalTransaction* t : txns) {
    if (trades.empty() || !same_text(trades.back().txn->order_date, t->order_date)) {
      day = day_number(t->order_date);
    }
    trades.emplace_back(t, day);
  }
  return trades;
}

std::vector<FillGroup> fill_groups(std::span<const Trade> trades) {
  std::vector<FillGroup> groups;
  for (std::size_t i = 0; i < trades.size(); ++i) {
    const ProposalTransaction& t = *trades[i].txn;
    if (!groups.empty()) {
      FillGroup& last = groups.back();
      const auto gap = day_gap(last.last_day, trades[i].day);
      if (same_text(t.symbol, last.symbol) && same_text(t.action_type, last.action_type) && gap &&
          *gap <= kFillGapDays) {
        last.end = i + 1;
        last.last_date = t.order_date;
        last.last_day = trades[i].day;
        last.total += std::abs(t.amount);
        continue;
      }
    }
    groups.emplace_back(i, trades[i]);
  }
  return groups;
}

void add_unique(std::vector<std::string_view>& list, std::string_view s) {
  if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

// The proposals of one account, whose transactions are in scan order.
class AccountScan {
 public:
  AccountScan(std::string_view account_id, std::span<const ProposalTransaction* const> txns,
              ProposalStorage& storage)
      : storage_(storage),
        account_id_(account_id),
        trades_(trades_of(txns)),
        groups_(fill_groups(trades_)),
        remaining_(groups_.size(), 0),
        claimed_(trades_.size(), false) {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i].is_sell()) remaining_[i] = groups_[i].total;
    }
  }

  // `today_text` is today's date in the storage.
  void run(text::Date today, std::string_view today_text, std::vector<AllocationProposal>& out) {
    for (std::size_t s = 0; s < groups_.size(); ++s) {
      if (groups_[s].is_sell() && remaining_[s] > 0) redeploy(s, out);
    }
    for (std::size_t s = 0; s < groups_.size(); ++s) {
      if (groups_[s].is_sell() && remaining_[s] > 0) back_fund(s, out);
    }
    const long long today_day = std::chrono::sys_days(today).time_since_epoch().count();
    for (std::size_t s = 0; s < groups_.size(); ++s) {
      if (groups_[s].is_sell()) trim_to_cash(s, today_text, today_day, out);
    }
  }

 private:
  const ProposalTransaction& txn(std::size_t i) const { return *trades_[i].txn; }

  double unclaimed(const FillGroup& g) const {
    double sum = 0;
    for (std::size_t i = g.begin; i < g.end; ++i) {
      if (!claimed_[i]) sum += std::abs(txn(i).amount);
    }
    return sum;
  }

  // Made in its place in the list, like a fill group.
  void add_leg(const ProposalTransaction& t, double attributed) {
    legs_.emplace_back(t.id, t.order_date, t.symbol, t.action_type, t.quantity, t.price, t.amount,
                       attributed);
  }

  // The sale's legs, each carrying `fraction` of its amount.
  void add_sale_legs(const FillGroup& sale, double fraction) {
    for (std::size_t i = sale.begin; i < sale.end; ++i) {
      add_leg(txn(i), std::abs(txn(i).amount) * fraction);
    }
  }

  static double attribution_fraction(double covered, double proceeds) {
    return proceeds > 0 ? std::min(covered / proceeds, 1.0) : 0;
  }

  // A proposal for the sale. Its legs and destination symbols gather in
  // `legs_` and `destinations_` until `keep` stores them with it.
  AllocationProposal proposal(const FillGroup& sale) {
    legs_.clear();
    destinations_.clear();
    AllocationProposal p;
    p.account_id = account_id_;
    p.source_symbols = storage_.symbols.add(std::span(&sale.symbol, 1));
    return p;
  }

  void keep(AllocationProposal& p, const Scoring& scoring, std::vector<AllocationProposal>& out) {
    p.destination_symbols = storage_.symbols.add(destinations_);
    p.legs = storage_.legs.add(legs_);
    p.confidence_factors = scoring.factors;
    p.confidence_score = scoring.score;
    p.rationale = storage_.texts.add(scoring.rationale.text());
    out.push_back(p);
  }

  // Purchases of other symbols in the 30 days after the sale; another
  // symbol's sale ends the window.
  void redeploy(std::size_t s, std::vector<AllocationProposal>& out) {
    const FillGroup& sale = groups_[s];
    std::vector<const FillGroup*>& candidates = candidates_;
    candidates.clear();
    double matched = 0;
    for (std::size_t g = s + 1; g < groups_.size(); ++g) {
      const FillGroup& group = groups_[g];
      const auto gap = day_gap(sale.last_day, group.first_day);
      if (!gap || *gap > kRedeployWindowDays) break;
      if (group.is_buy()) {
        if (same_text(group.symbol, sale.symbol)) continue;
        const double amount = unclaimed(group);
        if (amount > 0) {
          candidates.push_back(&group);
          matched += amount;
        }
      } else if (group.is_sell() && !same_text(group.symbol, sale.symbol)) {
        break;
      }
    }
    if (candidates.empty()) return;
    const double proceeds = sale.total;
    if (matched > kRedeployOvershoot * proceeds) return;
    const double covered = std::min(matched, remaining_[s]);
    if (!(covered > 0)) return;

    AllocationProposal p = proposal(sale);
    p.destination_type = "security";
    p.idle_start = sale.last_date;
    p.idle_end = candidates.front()->first_date;
    p.idle_days = idle_days(sale.last_day, candidates.front()->first_day);
    add_sale_legs(sale, attribution_fraction(covered, proceeds));

    double budget = covered;
    bool done = false;
    for (const FillGroup* group : candidates) {
      add_unique(destinations_, group->symbol);
      for (std::size_t i = group->begin; i < group->end; ++i) {
        if (claimed_[i]) continue;
        const ProposalTransaction& t = txn(i);
        const double take = std::min(std::abs(t.amount), budget);
        if (!(take > 0)) {
          done = true;
          break;
        }
        add_leg(t, take);
        claimed_[i] = true;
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
    keep(p, score_redeployment(proceeds, matched, p.idle_days), out);
  }

  // Purchases of other symbols in the 3 days before the sale, which the sale
  // paid for after the fact.
  void back_fund(std::size_t s, std::vector<AllocationProposal>& out) {
    const FillGroup& sale = groups_[s];
    std::vector<const FillGroup*>& candidates = candidates_;
    candidates.clear();
    for (std::size_t g = s; g-- > 0;) {
      const FillGroup& group = groups_[g];
      const auto gap = day_gap(group.last_day, sale.first_day);
      if (!gap || *gap > kBackFundWindowDays) break;
      if (group.is_buy()) {
        if (!same_text(group.symbol, sale.symbol) && unclaimed(group) > 0) {
          candidates.push_back(&group);
        }
      } else if (group.is_sell() && !same_text(group.symbol, sale.symbol)) {
        break;
      }
    }
    if (candidates.empty()) return;
    sort_by_first_date(candidates);

    std::vector<std::pair<std::size_t, double>>& allocations = allocations_;  // trade, amount taken
    allocations.clear();
    double budget = remaining_[s];
    double sum = 0;
    for (const FillGroup* group : candidates) {
      for (std::size_t i = group->begin; i < group->end; ++i) {
        if (claimed_[i]) continue;
        if (!(budget > 0)) break;
        const double take = std::min(std::abs(txn(i).amount), budget);
        allocations.emplace_back(i, take);
        sum += take;
        budget -= take;
      }
      if (!(budget > 0)) break;
    }
    if (allocations.empty()) return;
    const double proceeds = sale.total;
    const double covered = std::min(sum, remaining_[s]);

    AllocationProposal p = proposal(sale);
    p.destination_type = "security";
    // The idle period runs from the earliest purchase the sale paid for.
    const auto earliest = std::min_element(
        allocations.begin(), allocations.end(), [this](const auto& a, const auto& b) {
          return txn(a.first).order_date < txn(b.first).order_date;
        });
    p.idle_start = txn(earliest->first).order_date;
    p.idle_end = sale.last_date;
    p.idle_days = idle_days(trades_[earliest->first].day, sale.first_day);
    add_sale_legs(sale, attribution_fraction(covered, proceeds));
    for (const auto& [i, amount] : allocations) {
      add_unique(destinations_, txn(i).symbol);
      add_leg(txn(i), amount);
      claimed_[i] = true;
    }
    remaining_[s] -= covered;

    p.total_proceeds = proceeds;
    p.total_redeployed = sum;
    p.leftover_cash = 0;
    keep(p, score_back_funding(proceeds, sum, p.idle_days, allocations.size()), out);
  }

  // What neither kind attributed, when it is at least a tenth of the sale.
  void trim_to_cash(std::size_t s, std::string_view today, long long today_day,
                    std::vector<AllocationProposal>& out) {
    const FillGroup& sale = groups_[s];
    const double proceeds = sale.total;
    if (!(proceeds > 0)) return;
    const double left = remaining_[s];
    const double ratio = left / proceeds;
    if (ratio < kMinCashRatio) return;

    AllocationProposal p = proposal(sale);
    destinations_.push_back(kMoneyMarket);
    p.destination_type = "cash";
    p.idle_start = sale.last_date;
    p.idle_end = today;
    p.idle_days = idle_days(sale.last_day, today_day);
    p.total_proceeds = left;
    p.total_redeployed = 0;
    p.leftover_cash = left;
    add_sale_legs(sale, std::min(ratio, 1.0));
    keep(p, score_trim_to_cash(ratio), out);
  }

  ProposalStorage& storage_;
  std::string_view account_id_;
  std::vector<Trade> trades_;
  std::vector<FillGroup> groups_;
  std::vector<double> remaining_;  // per group: what is left of a sale's proceeds
  std::vector<bool> claimed_;      // per trade: a purchase some sale already paid for
  // Kept between sales so that each one does not allocate them anew.
  std::vector<const FillGroup*> candidates_;
  std::vector<std::pair<std::size_t, double>> allocations_;
  std::vector<ProposalLeg> legs_;
  std::vector<std::string_view> destinations_;
};

}  // namespace

Proposals build_allocation_proposals(std::span<const ProposalTransaction* const> transactions,
                                     text::Date today, ProposalStorage storage) {
  using Trades = std::vector<const ProposalTransaction*>;
  std::map<std::string_view, Trades> accounts;
  std::size_t sales = 0;
  // Trades of one account come in runs: the map is searched when a run ends.
  std::pair<std::string_view, Trades*> run;
  for (const ProposalTransaction* t : transactions) {
    if (!run.second || !same_text(t->account_id, run.first)) {
      run = {t->account_id, &accounts[t->account_id]};
    }
    run.second->push_back(t);
    if (same_text(t->action_type, "SELL")) ++sales;
  }

  // A sale gives at most one proposal of each of the three kinds. Room for
  // them all spares the moves of a growing list; what stays unused is never
  // touched.
  Proposals out{.storage = std::move(storage), .list = {}};
  out.list.reserve(3 * sales);
  const std::string_view today_text = out.storage.texts.add(text::format_date(today));
  for (const auto& [account_id, txns] : accounts) {
    AccountScan(account_id, txns, out.storage).run(today, today_text, out.list);
  }
  return out;
}

Proposals build_allocation_proposals(std::span<const ProposalTransaction> transactions,
                                     text::Date today) {
  std::vector<const ProposalTransaction*> held;
  held.reserve(transactions.size());
  for (const ProposalTransaction& t : transactions) held.push_back(&t);
  return build_allocation_proposals(std::span(held), today);
}

}  // namespace zarn::host::commands
