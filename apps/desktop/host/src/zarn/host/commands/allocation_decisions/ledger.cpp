/*
 * Stores allocation decisions with the trade parts they attribute, lists them back, renames them
 * and deletes them. Confirming and dismissing share one write path, where the legs are checked
 * against the stored transactions first, and then the decision and its legs are inserted inside
 * one savepoint. The link between decisions is the attributed amount: what confirmed ones hold of
 * a trade lowers what a later confirmation may take from it, while dismissed ones do not count.
 * Reading maps rows by column position, so each SELECT and its row function have to change
 * together.
 */
#include "zarn/host/commands/allocation_decisions/ledger.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"

namespace zarn::host::commands {

namespace {

// Reads the columns in the order that list_allocation_decisions selects them. The legs stay empty
// here and are filled in by a second query.
AllocationDecision decision_row(const db::Row& r) {
  AllocationDecision d;
  d.id = r.get_i64(0);
  d.account_id = r.get_text(1);
  d.name = r.get_opt_text(2);
  d.notes = r.get_opt_text(3);
  d.status = r.get_text(4);
  d.idle_start = r.get_opt_text(5);
  d.idle_end = r.get_opt_text(6);
  d.confidence_score = r.get_opt_double(7);
  d.confidence_factors_json = r.get_opt_text(8);
  d.created_at = r.get_opt_text(9);
  d.confirmed_at = r.get_opt_text(10);
  d.updated_at = r.get_opt_text(11);
  d.destination_type = r.get_text(12);
  return d;
}

// Columns 0 to 3 come from the leg itself, 4 to 9 from the transaction it is joined to.
DecisionLeg leg_row(const db::Row& r) {
  return {.id = r.get_i64(0),
          .transaction_id = r.get_i64(1),
          .role = r.get_text(2),
          .amount_attributed = r.get_double(3),
          .order_date = r.get_text(4),
          .symbol = r.get_text(5),
          .action_type = r.get_text(6),
          .quantity = r.get_double(7),
          .price = r.get_double(8),
          .amount = r.get_double(9)};
}

// Decides three things in step: which INSERT runs, which legs are kept, and whether amounts held
// by confirmed decisions reduce what a leg may take.
enum class Outcome { Confirmed, Dismissed };

// Half a cent: the dialog sends amounts rounded to cents.
constexpr double kCentTolerance = 0.005;

// A transaction as the leg checks need it. trade_of fills the fields by position, so their order
// must match its SELECT.
struct LegTrade {
  std::string symbol;
  std::string order_date;
  std::string action_type;
  double amount = 0;
  // What the confirmed decisions already attribute to it.
  double attributed_elsewhere = 0;

  // An exact comparison: every other action type is worded as a purchase in the messages.
  bool is_sale() const { return action_type == "SELL"; }
  std::string named() const {
    return fmt::format("the {} {} of {}", symbol, is_sale() ? "sale" : "purchase", order_date);
  }
  // What its money is, in words: a sale's proceeds, a purchase's cost.
  std::string_view moved() const { return is_sale() ? "brought" : "cost"; }
};

// Empty when no transaction has this id. The sum takes in legs of either role, and COALESCE turns
// the null of a trade without confirmed legs into 0.
std::optional<LegTrade> trade_of(db::Connection& conn, std::int64_t id) {
  return conn.query_optional<LegTrade>(
      "SELECT t.symbol, t.order_date, t.action_type, t.amount, "
      "(SELECT COALESCE(SUM(l.amount_attributed), 0) FROM allocation_decision_legs l "
      "JOIN allocation_decisions d ON d.id = l.decision_id "
      "WHERE l.transaction_id = t.id AND d.status = 'confirmed') "
      "FROM transactions t WHERE t.id = ?1",
      {id}, [](const db::Row& r) {
        return LegTrade{r.get_text(0), r.get_text(1), r.get_text(2), r.get_double(3),
                        r.get_double(4)};
      });
}

// Always throws, so the checks that call it need no return afterwards and may use the trade they
// have just tested.
[[noreturn]] void refuse(const std::string& text) {
  throw AppError::message(text);
}

// A leg attributes part of its trade: more than nothing (a leg of zero says
// no money went that way), and nothing above what is left of the sale's
// proceeds or the purchase's cost once every confirmed decision has taken its
// part (the same money cannot have gone two ways, nor one purchase be paid
// twice).
void check_attributed_amount(const LegTrade& trade, const ConfirmLegInput& leg, Outcome outcome) {
  // With a sale of 1000.00 of which confirmed decisions hold 400.00, a confirmation may take up to
  // 600.00, while a dismissal is measured against the full 1000.00. The floor of 0 keeps the bound
  // from going negative when more than the trade's amount is already attributed.
  const double elsewhere = outcome == Outcome::Confirmed ? trade.attributed_elsewhere : 0;
  const double bound = std::max(0.0, std::abs(trade.amount) - elsewhere);
  // Written as the condition to pass, so a NaN amount fails it and is refused. With a bound of
  // 600.00, 600.004 passes and 600.01 does not.
  if (leg.amount_attributed > 0 && leg.amount_attributed <= bound + kCentTolerance) return;
  // Other decisions are mentioned only when they hold more than rounding noise. A dismissal has 0
  // here and so gets the general message below.
  if (elsewhere > kCentTolerance) {
    refuse(fmt::format(
        "Other decisions already attribute {:.2f} of the {:.2f} that {} {}, so at most {:.2f} is "
        "left for this one.",
        elsewhere, std::abs(trade.amount), trade.named(), trade.moved(), bound));
  }
  refuse(fmt::format("The amount attributed to the {} {} of {} must be above 0 and at most {:.2f}.",
                     trade.symbol, trade.is_sale() ? "sale" : "purchase", trade.order_date, bound));
}

// Everything the tables would refuse, and what they cannot see, said in
// words before any statement of the decision runs.
void check_legs(db::Connection& conn, const ConfirmDecisionInput& in, Outcome outcome) {
  // Shared by both roles, so one trade cannot be source and destination of the same decision
  // either.
  std::set<std::int64_t> named;
  for (const ConfirmLegInput& leg : in.legs) {
    // These legs are not stored, so they are not checked. The insert loop in store_decision must
    // skip by the same condition, or unchecked legs would be written.
    if (outcome == Outcome::Dismissed && leg.role != "source") continue;
    if (leg.role != "source" && leg.role != "destination") {
      refuse(fmt::format("A part of a decision is its source or its destination, not \"{}\".",
                         leg.role));
    }
    // Looked up before the duplicate test because that message describes the trade by its symbol
    // and date.
    const std::optional<LegTrade> trade = trade_of(conn, leg.transaction_id);
    if (!trade) {
      refuse(fmt::format(
          "This decision names a trade (number {}) that is not in the transaction history any "
          "more. Scan the transactions again and confirm the new proposal.",
          leg.transaction_id));
    }
    if (!named.insert(leg.transaction_id).second) {
      refuse(fmt::format("This decision names {} twice. Name each trade once.", trade->named()));
    }
    if (leg.role == "source" && !trade->is_sale()) {
      refuse(fmt::format(
          "The source of a decision must be a sale, and {} is not one. Choose the sale whose "
          "proceeds were moved.",
          trade->named()));
    }
    check_attributed_amount(*trade, leg, outcome);
  }
}

std::int64_t store_decision(ConnectionManager& mgr, const ConfirmDecisionInput& in,
                            std::optional<DataSource> source, Outcome outcome) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // A decision missing some of its legs would misstate where the money
    // went, so the decision and its legs are written together or not at all.
    check_legs(conn, in, outcome);
    db::Savepoint savepoint(conn, "store_decision");
    const bool confirmed = outcome == Outcome::Confirmed;
    // Both statements number their parameters alike, so one value list serves them. A dismissal
    // leaves out confirmed_at, and the listing then sorts it by its creation time.
    conn.execute(
        confirmed ? "INSERT INTO allocation_decisions (account_id, name, notes, status, "
                    "idle_start, idle_end, confidence_score, confidence_factors, confirmed_at, "
                    "destination_type) VALUES (?1, ?2, ?3, 'confirmed', ?4, ?5, ?6, ?7, "
                    "CURRENT_TIMESTAMP, ?8)"
                  : "INSERT INTO allocation_decisions (account_id, name, notes, status, "
                    "idle_start, idle_end, confidence_score, confidence_factors, "
                    "destination_type) VALUES (?1, ?2, ?3, 'dismissed', ?4, ?5, ?6, ?7, ?8)",
        {in.account_id, db::to_value(in.name), db::to_value(in.notes), db::to_value(in.idle_start),
         db::to_value(in.idle_end), db::to_value(in.confidence_score),
         db::to_value(in.confidence_factors_json), in.destination_type});
    // Read before any leg is inserted, since a later insert on this connection may change the last
    // row id.
    const std::int64_t id = conn.last_insert_rowid();
    db::Statement insert_leg = conn.prepare(
        "INSERT INTO allocation_decision_legs (decision_id, transaction_id, role, "
        "amount_attributed) VALUES (?1, ?2, ?3, ?4)");
    for (const ConfirmLegInput& leg : in.legs) {
      if (!confirmed && leg.role != "source") continue;
      insert_leg.bind({id, leg.transaction_id, leg.role, leg.amount_attributed});
      insert_leg.step();
      // The statement is prepared once and has to be reset before the next leg can be bound.
      insert_leg.reset();
    }
    // Reached only when every insert went through; an exception from one of them leaves the block
    // before the commit.
    savepoint.commit();
    return id;
  });
}

}  // namespace

std::vector<AllocationDecision> list_allocation_decisions(ConnectionManager& mgr,
                                                          const std::optional<std::string>& status,
                                                          std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    // The column order is the one decision_row reads. A decision stored without a destination type
    // is listed as 'security'.
    std::string sql =
        "SELECT id, account_id, name, notes, status, idle_start, idle_end, confidence_score, "
        "confidence_factors, created_at, confirmed_at, updated_at, "
        "COALESCE(destination_type, 'security') AS destination_type FROM allocation_decisions";
    // ?1 exists only with this clause, which is why the query below runs with either one value or
    // none.
    if (status) sql += " WHERE status = ?1";
    sql += " ORDER BY COALESCE(confirmed_at, created_at) DESC, id DESC";
    std::vector<AllocationDecision> decisions =
        status ? conn.query_all<AllocationDecision>(sql, {*status}, decision_row)
               : conn.query_all<AllocationDecision>(sql, {}, decision_row);

    // Run once per decision. The inner join returns a leg only while its transaction exists.
    db::Statement legs = conn.prepare(
        "SELECT l.id, l.transaction_id, l.role, l.amount_attributed, t.order_date, t.symbol, "
        "t.action_type, t.quantity, t.price, t.amount FROM allocation_decision_legs l "
        "JOIN transactions t ON t.id = l.transaction_id WHERE l.decision_id = ?1 "
        "ORDER BY t.order_date ASC, t.id ASC");
    for (AllocationDecision& d : decisions) {
      legs.bind({d.id});
      while (legs.step()) d.legs.push_back(leg_row(legs.row()));
      legs.reset();
    }
    return decisions;
  });
}

std::int64_t confirm_allocation_decision(ConnectionManager& mgr, const ConfirmDecisionInput& input,
                                         std::optional<DataSource> source) {
  return store_decision(mgr, input, source, Outcome::Confirmed);
}

std::int64_t dismiss_proposal(ConnectionManager& mgr, const ConfirmDecisionInput& input,
                              std::optional<DataSource> source) {
  return store_decision(mgr, input, source, Outcome::Dismissed);
}

void update_allocation_decision(ConnectionManager& mgr, std::int64_t id,
                                const std::optional<std::string>& name,
                                const std::optional<std::string>& notes,
                                std::optional<DataSource> source) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // A null parameter falls back to the stored column, so null cannot clear a name or notes.
    // updated_at moves even when both are null.
    conn.execute(
        "UPDATE allocation_decisions SET name = COALESCE(?1, name), notes = COALESCE(?2, notes), "
        "updated_at = CURRENT_TIMESTAMP WHERE id = ?3",
        {db::to_value(name), db::to_value(notes), id});
  });
}

void delete_allocation_decision(ConnectionManager& mgr, std::int64_t id,
                                std::optional<DataSource> source) {
  with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // Once the decision row is gone, the join in trade_of no longer finds it, so its amounts are
    // free for other decisions again.
    conn.execute("DELETE FROM allocation_decisions WHERE id = ?1", {id});
  });
}

}  // namespace zarn::host::commands
