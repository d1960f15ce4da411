#include "zarn/host/commands/allocation_decisions/proposals.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "zarn/host/commands/allocation_decisions/engine.hpp"
#include "zarn/host/commands/allocation_decisions/same_text.hpp"
#include "zarn/host/db/connection_manager.hpp"

namespace zarn::host::commands {

namespace {

constexpr std::int64_t kDefaultLookbackDays = 365;

// Quantity to 1/10000 of a share and price to the cent.
std::pair<std::int64_t, std::int64_t> amount_keys(double quantity, double price) {
  return {saturating_round(quantity * 10000), saturating_round(price * 100)};
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9;
  x ^= x >> 27;
  x *= 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

// The texts hashed are dates and symbols, a few bytes long: taken eight at a
// time, they cost a fraction of the general-purpose hash.
std::uint64_t text_hash(std::string_view text) {
  std::uint64_t h = mix(text.size());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    h = mix(h ^ word);
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < text.size(); ++k) {
    tail |= std::uint64_t{static_cast<unsigned char>(text[i + k])} << (8 * k);
  }
  return mix(h ^ tail);
}

std::uint64_t leg_hash(std::string_view order_date, std::string_view symbol,
                       std::int64_t quantity_key, std::int64_t price_key) {
  std::uint64_t h = text_hash(order_date);
  h = mix(h ^ text_hash(symbol));
  h = mix(h ^ static_cast<std::uint64_t>(quantity_key));
  return mix(h ^ static_cast<std::uint64_t>(price_key));
}

std::uint64_t legs_hash(const std::vector<LegKey>& legs) {
  std::uint64_t sum = 0;
  for (const LegKey& k : legs) sum += leg_hash(k.order_date, k.symbol, k.quantity_key, k.price_key);
  return sum;
}

// Hashes of a proposal's sale legs and of its whole signature, computed
// without building the signature: the legs of each kind are summed, so their
// order does not count, as in the sorted signature.
struct SignatureHashes {
  std::uint64_t sells = 0;
  std::uint64_t whole = 0;
};

SignatureHashes signature_hashes(const AllocationProposal& p) {
  std::uint64_t sells = 0;
  std::uint64_t buys = 0;
  for (const ProposalLeg& leg : p.legs) {
    const auto [quantity_key, price_key] = amount_keys(leg.quantity, leg.price);
    const std::uint64_t h = leg_hash(leg.order_date, leg.symbol, quantity_key, price_key);
    if (leg.action_type == "SELL") {
      sells += h;
    } else if (leg.action_type == "BUY") {
      buys += h;
    }
  }
  return {sells, mix(mix(sells) ^ buys) ^ text_hash(p.destination_type)};
}

// What a decided proposal is recognised by: a dismissal by its sale legs and
// destination type, a confirmation by its whole signature.
struct DecidedSignatures {
  std::set<ProposalSignature> confirmed;
  std::map<std::vector<LegKey>, std::set<std::string>> dismissed;  // sale legs: destination types
  std::unordered_set<std::uint64_t> sale_hashes;                   // of every decision's sale legs

  bool hides(const AllocationProposal& p, const SignatureHashes& hashes) const {
    // Both kinds need the same sale legs: most proposals are told apart here.
    if (!sale_hashes.contains(hashes.sells)) return false;
    const ProposalSignature s = proposal_signature(p);
    if (confirmed.contains(s)) return true;
    const auto sale = dismissed.find(s.sells);
    return sale != dismissed.end() && sale->second.contains(s.destination_type);
  }
};

// The trades of the window in scan order (by order date, then id) with
// their records.
struct ScanTrades {
  StableStore<ProposalTransaction> records{1024};
  std::vector<const ProposalTransaction*> in_order;
};

// A text equal to the previous row's is kept once: the rows come by date, so
// a day's date is stored once, and runs of one account or action share theirs.
std::string_view keep_text(TextStore& texts, std::string_view previous, std::string_view text) {
  return same_text(text, previous) ? previous : texts.add(text);
}

// The trades' texts go into `texts`.
ScanTrades read_transactions(db::Connection& conn, const std::optional<std::string>& account_id,
                             std::int64_t lookback_days, text::Date today, TextStore& texts) {
  // The window is counted back from the caller's UTC date rather than the
  // database clock, so that the whole scan sees one "today". The bare text
  // bound lets the order-date index find the window (a day early, since a
  // stored time with an offset can fall on the next date); the date()
  // condition then keeps exactly the rows of the window. The order is the
  // order-date index's own, so SQLite sorts nothing.
  std::string sql =
      "SELECT id, order_date, symbol, action_type, quantity, price, amount, account_id\n"
      "         FROM transactions\n"
      "         WHERE order_date >= date(?3, ?1, '-1 day') AND date(order_date) >= date(?3, ?1)";
  if (account_id) sql += " AND account_id = ?2";
  sql += " ORDER BY order_date DESC, id ASC";
  const std::string modifier = "-" + std::to_string(lookback_days) + " days";
  const std::string today_text = text::format_date(today);
  ScanTrades out;
  std::vector<const ProposalTransaction*> rows;  // as SQLite returns them
  const ProposalTransaction none;
  const ProposalTransaction* last = &none;  // the previous row, whose texts the next one may share
  conn.for_each_row(sql, {modifier, db::to_value(account_id), today_text}, [&](const db::Row& r) {
    // In the order of the record's fields.
    last =
        &out.records.emplace(r.get_i64(0), keep_text(texts, last->order_date, r.get_text_view(1)),
                             keep_text(texts, last->symbol, r.get_text_view(2)),
                             keep_text(texts, last->action_type, r.get_text_view(3)),
                             keep_text(texts, last->account_id, r.get_text_view(7)),
                             r.get_double(4), r.get_double(5), r.get_double(6));
    rows.push_back(last);
  });

  // Oldest first, by id within a day: the days from the last, each day's
  // trades as they came.
  out.in_order.reserve(rows.size());
  for (auto day_end = rows.end(); day_end != rows.begin();) {
    auto day = std::prev(day_end);
    while (day != rows.begin() && (*std::prev(day))->order_date == (*day)->order_date) --day;
    out.in_order.insert(out.in_order.end(), day, day_end);
    day_end = day;
  }
  return out;
}

// A proposal's place with the hash of its signature.
using PlacedHash = std::pair<std::uint64_t, std::size_t>;

// One run of proposals with equal hashes, by place: each joins the first one
// before it with the same signature, or stands for its own.
void join_equal_signatures(std::span<const AllocationProposal> proposals,
                           std::span<const PlacedHash> run,
                           std::vector<std::optional<std::size_t>>& stand) {
  if (run.size() == 1) {
    stand[run.front().second] = run.front().second;
    return;
  }
  using First = std::pair<ProposalSignature, std::size_t>;  // a signature and its first place
  std::vector<First> firsts;
  for (const std::size_t i : run | std::views::values) {
    ProposalSignature s = proposal_signature(proposals[i]);
    const auto same = std::ranges::find(firsts, s, &First::first);
    if (same == firsts.end()) {
      stand[i] = i;
      firsts.emplace_back(std::move(s), i);
      continue;
    }
    std::optional<std::size_t>& standing = stand[same->second];
    if (is_real_account_id(proposals[i].account_id) &&
        !is_real_account_id(proposals[*standing].account_id)) {
      standing = i;
    }
  }
}

// For the first proposal with each signature, the one that stands for that
// signature: the same trades imported under two account ids give the same
// proposal twice, and the first stands unless a later one names a real account
// and it does not. Signatures are built only where the hashes meet.
std::vector<std::optional<std::size_t>> stand_ins(std::span<const AllocationProposal> proposals,
                                                  std::span<const SignatureHashes> hashes) {
  // Sorted as pairs rather than as places looked up in `hashes`: the same
  // order, from memory read in a row.
  std::vector<PlacedHash> order;
  order.reserve(proposals.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) order.emplace_back(hashes[i].whole, i);
  std::ranges::sort(order);
  std::vector<std::optional<std::size_t>> stand(proposals.size());
  for (auto run = order.begin(); run != order.end();) {
    const auto end =
        std::find_if(run, order.end(), [&](const PlacedHash& h) { return h.first != run->first; });
    join_equal_signatures(proposals, std::span(run, end), stand);
    run = end;
  }
  return stand;
}

DecidedSignatures decided_signatures(db::Connection& conn) {
  struct Entry {
    std::string status;
    std::string destination_type;
    std::vector<LegKey> sells;
    std::vector<LegKey> buys;
  };
  std::map<std::int64_t, Entry> entries;
  // Cached like the window's statement: every scan runs it.
  conn.for_each_row(
      "SELECT d.id, d.status,\n"
      "       COALESCE(d.destination_type, 'security') AS destination_type,\n"
      "       l.role, t.order_date, t.symbol, t.quantity, t.price\n"
      "  FROM allocation_decisions d\n"
      "  JOIN allocation_decision_legs l ON l.decision_id = d.id\n"
      "  JOIN transactions t              ON t.id = l.transaction_id\n"
      " WHERE d.status IN ('confirmed','dismissed')",
      {}, [&](const db::Row& r) {
        Entry& e = entries[r.get_i64(0)];
        e.status = r.get_text(1);
        e.destination_type = r.get_text(2);
        const std::string role = r.get_text(3);
        LegKey key =
            leg_key(r.get_text_view(4), r.get_text_view(5), r.get_double(6), r.get_double(7));
        if (role == "destination") {
          e.buys.push_back(std::move(key));
        } else if (role == "source") {
          e.sells.push_back(std::move(key));
        }
      });

  DecidedSignatures out;
  for (auto& [id, e] : entries) {
    std::stable_sort(e.sells.begin(), e.sells.end());
    std::stable_sort(e.buys.begin(), e.buys.end());
    out.sale_hashes.insert(legs_hash(e.sells));
    if (e.status == "dismissed") {
      out.dismissed[std::move(e.sells)].insert(std::move(e.destination_type));
    } else {
      out.confirmed.insert({std::move(e.sells), std::move(e.destination_type), std::move(e.buys)});
    }
  }
  return out;
}

}  // namespace

LegKey leg_key(std::string_view order_date, std::string_view symbol, double quantity,
               double price) {
  const auto [quantity_key, price_key] = amount_keys(quantity, price);
  return {std::string(order_date), std::string(symbol), quantity_key, price_key};
}

ProposalSignature proposal_signature(const AllocationProposal& proposal) {
  ProposalSignature s;
  s.destination_type = std::string(proposal.destination_type);
  for (const ProposalLeg& leg : proposal.legs) {
    if (leg.action_type == "SELL") {
      s.sells.push_back(leg_key(leg.order_date, leg.symbol, leg.quantity, leg.price));
    } else if (leg.action_type == "BUY") {
      s.buys.push_back(leg_key(leg.order_date, leg.symbol, leg.quantity, leg.price));
    }
  }
  // Equal keys are alike in every field, so an unstable sort gives the same order.
  std::ranges::sort(s.sells);
  std::ranges::sort(s.buys);
  return s;
}

bool is_real_account_id(std::string_view account_id) {
  return account_id.size() >= 4 && account_id != "History";
}

Proposals propose_allocation_decisions(ConnectionManager& mgr,
                                       const std::optional<std::string>& account_id,
                                       std::optional<std::int64_t> lookback_days,
                                       std::optional<DataSource> source, text::Date today) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    const DecidedSignatures decided = decided_signatures(conn);
    ProposalStorage storage;
    const ScanTrades trades = read_transactions(
        conn, account_id, lookback_days.value_or(kDefaultLookbackDays), today, storage.texts);
    Proposals scan =
        build_allocation_proposals(std::span(trades.in_order), today, std::move(storage));
    std::vector<AllocationProposal>& proposals = scan.list;

    std::vector<SignatureHashes> hashes;
    hashes.reserve(proposals.size());
    for (const AllocationProposal& p : proposals) hashes.push_back(signature_hashes(p));
    const std::vector<std::optional<std::size_t>> stand = stand_ins(proposals, hashes);

    // Compacted in place, each signature at the place of its first proposal:
    // the one standing for it comes at or after that place, and no place is
    // written before it has been read.
    std::size_t written = 0;
    for (std::size_t i = 0; i < proposals.size(); ++i) {
      if (!stand[i] || decided.hides(proposals[i], hashes[i])) continue;
      proposals[written++] = proposals[*stand[i]];
    }
    proposals.resize(written);
    return scan;
  });
}

}  // namespace zarn::host::commands
