/*
 * Covers storing decisions about where sale proceeds went: confirming, dismissing, listing,
 * renaming and deleting them, by direct calls and through the command dispatcher. The fixture
 * records trades first, because a decision's legs refer to them by id and are checked against
 * their kind and amount. Confirmed decisions share a trade's amount among them, so the order of
 * confirmations and deletions decides what is still accepted. A refused write must leave no rows
 * behind. Most tests compare the exact error text, which makes the wording part of what is fixed
 * here.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "body_answer.hpp"
#include "decisions_test_support.hpp"
#include "error_of.hpp"
#include "zarn/host/commands/allocation_decisions/ledger.hpp"

using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::host::DataSource;
using zarn::host::dispatch::Json;
using zarn::testing::DecisionDatabases;
using zarn::testing::error_of;

namespace {

// The trades are worth 1000, 750 and 50. They are recorded out of date order, `early_buy` last
// though it is the oldest, so a listing sorted by trade date differs from one sorted by insertion.
struct Ledger : DecisionDatabases {
  std::int64_t sell = trade("2024-03-01", "AAA", "SELL", 10, 100);
  std::int64_t buy = trade("2024-03-04", "BBB", "BUY", 5, 150);
  std::int64_t early_buy = trade("2024-02-28", "CCC", "BUY", 1, 50);

  // Sets only what the ledger tests need; the name, notes, dates and confidence keep their
  // defaults unless a test fills them in.
  ConfirmDecisionInput input(std::vector<ConfirmLegInput> legs,
                             std::string destination_type = "security") {
    ConfirmDecisionInput in;
    in.account_id = "Z1234";
    in.legs = std::move(legs);
    in.destination_type = std::move(destination_type);
    return in;
  }

  // The table name is joined into the SQL because a name cannot be bound as a parameter. The count
  // covers the user's database, not the demo.
  std::int64_t count(std::string_view table) {
    return on_user([&](Connection& conn) {
      return conn.query_row<std::int64_t>("SELECT COUNT(*) FROM " + std::string(table), {},
                                          [](const zarn::db::Row& r) { return r.get_i64(0); });
    });
  }
};

// Parses the text and decodes it as a record without touching the ledger, so an error here
// concerns only the shape of the input.
ConfirmDecisionInput decode_input(std::string_view text) {
  return zarn::host::dispatch::decode::record<ConfirmDecisionInput>(Json::parse(text));
}

}  // namespace

TEST(DecisionLedger, ConfirmDismissListUpdateDelete) {
  Ledger db;
  ConfirmDecisionInput confirmed = db.input(
      {{db.buy, "destination", 750}, {db.sell, "source", 750}, {db.early_buy, "destination", 50}});
  confirmed.name = "Into BBB";
  confirmed.confidence_score = 0.9;
  // The uneven spacing is deliberate input: the text must come back exactly as given, not parsed
  // and written anew.
  confirmed.confidence_factors_json = R"({ "timing": 1,  "z": [ ] })";
  const std::int64_t first = confirm_allocation_decision(db.mgr, confirmed, std::nullopt);
  // A dismissal keeps only legs whose role is exactly "source".
  const std::int64_t second = dismiss_proposal(
      db.mgr,
      db.input(
          {{db.sell, "source", 250}, {db.buy, "destination", 250}, {db.early_buy, "Source", 1}},
          "cash"),
      std::nullopt);
  // Ids grow with each decision, which the listing relies on to order decisions made in the same
  // second.
  EXPECT_GT(second, first);

  const std::vector<AllocationDecision> all =
      list_allocation_decisions(db.mgr, std::nullopt, std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  // Written within the same second: the larger id first.
  const AllocationDecision& dismissed = all[0];
  EXPECT_EQ(dismissed.id, second);
  EXPECT_EQ(dismissed.status, "dismissed");
  EXPECT_EQ(dismissed.destination_type, "cash");
  // A dismissal has no time of confirmation.
  EXPECT_FALSE(dismissed.confirmed_at);
  // Of three legs one is left: the destination is dropped, and so is `Source`, since the role is
  // compared with its case.
  ASSERT_EQ(dismissed.legs.size(), 1u);
  EXPECT_EQ(dismissed.legs[0].role, "source");

  const AllocationDecision& kept = all[1];
  EXPECT_TRUE(kept.confirmed_at);
  EXPECT_EQ(kept.confidence_factors_json, confirmed.confidence_factors_json);
  Json listed = zarn::testing::tree(kept);
  // The times depend on the run, so they are replaced by a fixed text before the comparison.
  for (const char* stamp : {"created_at", "confirmed_at", "updated_at"}) listed[stamp] = "T";
  // Keeps just the first leg, so that one literal can show a full leg. The assignment takes its
  // right side by value, so the leg is copied before the array that holds it is replaced.
  listed["legs"] = listed["legs"][0];
  EXPECT_EQ(
      listed.dump(),
      R"({"id":)" + std::to_string(first) +
          R"(,"account_id":"Z1234","name":"Into BBB","notes":null,"status":"confirmed",)"
          R"("destination_type":"security","idle_start":null,"idle_end":null,)"
          R"("confidence_score":0.9,"confidence_factors_json":"{ \"timing\": 1,  \"z\": [ ] }",)"
          R"("created_at":"T","confirmed_at":"T","updated_at":"T","legs":{"id":)" +
          std::to_string(kept.legs[0].id) + R"(,"transaction_id":)" + std::to_string(db.early_buy) +
          R"(,"role":"destination","amount_attributed":50.0,"order_date":"2024-02-28",)"
          R"("symbol":"CCC","action_type":"BUY","quantity":1.0,"price":50.0,"amount":-50.0}})");
  // Legs by trade date.
  ASSERT_EQ(kept.legs.size(), 3u);
  EXPECT_EQ(kept.legs[1].transaction_id, db.sell);
  EXPECT_EQ(kept.legs[2].transaction_id, db.buy);

  EXPECT_EQ(list_allocation_decisions(db.mgr, "confirmed", std::nullopt).size(), 1u);
  // The filter matches the exact status. Another case, an unknown word and an empty text find
  // nothing; the empty text does not mean every decision.
  for (const char* status : {"Confirmed", "proposed", ""}) {
    EXPECT_TRUE(list_allocation_decisions(db.mgr, status, std::nullopt).empty()) << status;
  }

  // Moves the time far back, because the stamps count whole seconds and an update within the same
  // second could not be seen.
  db.on_user([&](Connection& conn) {
    conn.execute("UPDATE allocation_decisions SET updated_at = '2000-01-01 00:00:00'");
  });
  // An empty name is stored as an empty name, while the notes, passed as nothing, stay NULL.
  update_allocation_decision(db.mgr, first, "", std::nullopt, std::nullopt);
  // Updating an id that does not exist is quietly ignored.
  update_allocation_decision(db.mgr, 999, "ghost", "none", std::nullopt);
  const AllocationDecision renamed =
      list_allocation_decisions(db.mgr, "confirmed", std::nullopt)[0];
  EXPECT_EQ(renamed.name, "");
  EXPECT_FALSE(renamed.notes);
  EXPECT_NE(renamed.updated_at, "2000-01-01 00:00:00");

  delete_allocation_decision(db.mgr, second, std::nullopt);
  // Deleting twice is no error.
  delete_allocation_decision(db.mgr, second, std::nullopt);
  // The dismissed decision's one leg went with it; the three legs of the first decision remain.
  EXPECT_EQ(db.count("allocation_decision_legs"), 3);
  const std::int64_t third = confirm_allocation_decision(db.mgr, db.input({}), std::nullopt);
  // The new id is above the deleted one, so the number of a deleted decision is not given out
  // again.
  EXPECT_GT(third, second);
  EXPECT_TRUE(list_allocation_decisions(db.mgr, std::nullopt, std::nullopt)[0].legs.empty());
}

TEST(DecisionLedger, RefusedWriteLeavesNoDecision) {
  Ledger db;
  struct Case {
    ConfirmDecisionInput input;
    std::string error;
  };
  // Four cases are refused by the ledger with a sentence for the user: a trade named twice, an id
  // not in the history, an unknown role and a purchase used as a source. The last has a valid leg
  // and fails on the table's own constraint, which is spelled in lower case.
  const std::vector<Case> cases = {
      {db.input({{db.sell, "source", 1}, {db.sell, "destination", 1}}),
       "This decision names the AAA sale of 2024-03-01 twice. Name each trade once."},
      {db.input({{db.sell, "source", 1}, {db.sell + 100, "destination", 1}}),
       "This decision names a trade (number " + std::to_string(db.sell + 100) +
           ") that is not in the transaction history any more. Scan the transactions again and "
           "confirm the new proposal."},
      {db.input({{db.sell, "source", 1}, {db.buy, "target", 1}}),
       R"(A part of a decision is its source or its destination, not "target".)"},
      {db.input({{db.buy, "source", 1}}),
       "The source of a decision must be a sale, and the BBB purchase of 2024-03-04 is not one. "
       "Choose the sale whose proceeds were moved."},
      {db.input({{db.sell, "source", 1}}, "Cash"),
       "database error: CHECK constraint failed: destination_type IN ('security','cash')"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { confirm_allocation_decision(db.mgr, c.input, std::nullopt); }),
              c.error);
  }
  // A dismissal is checked the same way for the legs it keeps.
  EXPECT_EQ(error_of([&] {
              dismiss_proposal(db.mgr, db.input({{db.sell, "source", 1}, {db.sell, "source", 2}}),
                               std::nullopt);
            }),
            cases[0].error);
  EXPECT_EQ(db.count("allocation_decisions"), 0);
  EXPECT_EQ(db.count("allocation_decision_legs"), 0);
  // The connection is left usable, outside any transaction.
  EXPECT_GT(confirm_allocation_decision(db.mgr, db.input({{db.sell, "source", 1}}), std::nullopt),
            0);
}

// The same money cannot have gone two ways: what the confirmed decisions
// attribute to one sale stays within what it brought, and to one purchase
// within what it cost. A dismissal takes nothing from either.
TEST(DecisionLedger, ATradeIsAttributedAtMostItsAmountOverAllDecisions) {
  Ledger db;
  const std::int64_t sale = db.trade("2024-05-01", "MSFT", "SELL", 1, 519.98);
  // Gives the error text, or an empty string when the decision was accepted.
  const auto confirm = [&](double amount) {
    return error_of([&] {
      confirm_allocation_decision(db.mgr, db.input({{sale, "source", amount}}), std::nullopt);
    });
  };
  const auto left = [](const char* elsewhere, const char* rest) {
    return fmt::format(
        "Other decisions already attribute {} of the 519.98 that the MSFT sale of 2024-05-01 "
        "brought, so at most {} is left for this one.",
        elsewhere, rest);
  };
  // The sale brought 519.98. After 260 is confirmed, 259.98 is left, so a second 260 is refused
  // over 2 cents while 259.98 fits exactly. The dismissal between them names the whole sale and
  // still uses up nothing.
  EXPECT_EQ(confirm(260), "");
  dismiss_proposal(db.mgr, db.input({{sale, "source", 519.98}}), std::nullopt);
  EXPECT_EQ(confirm(260), left("260.00", "259.98"));
  EXPECT_EQ(confirm(259.98), "");
  EXPECT_EQ(confirm(100), left("519.98", "0.00"));
  // Two confirmed and one dismissed; the refused ones stored nothing.
  EXPECT_EQ(db.count("allocation_decisions"), 3);

  // Deleting a decision gives its part back.
  const std::int64_t newest = list_allocation_decisions(db.mgr, "confirmed", std::nullopt)[0].id;
  // The newest confirmed decision held 259.98. With that free again, the 100 refused above is
  // accepted.
  delete_allocation_decision(db.mgr, newest, std::nullopt);
  EXPECT_EQ(confirm(100), "");
}

// Two sales, two decisions, one $86,000 purchase: the second decision cannot
// fund it again. Through the command, as the dialog sends it.
TEST(DecisionLedger, APurchaseIsFundedAtMostOnceOverAllDecisions) {
  Ledger db;
  const std::int64_t purchase = db.trade("2024-06-03", "VOO", "BUY", 200, 430);
  // Attributes the same amount to both legs, so each call tests the limit of its sale and of the
  // shared purchase.
  const auto confirm = [&](std::int64_t sale, double amount) {
    const auto legs = Json::array(
        {{{"transaction_id", sale}, {"role", "source"}, {"amount_attributed", amount}},
         {{"transaction_id", purchase}, {"role", "destination"}, {"amount_attributed", amount}}});
    return error_of([&] {
      db.call("confirm_allocation_decision",
              {{"input", {{"account_id", "Z1234"}, {"legs", legs}}}});
    });
  };
  EXPECT_EQ(confirm(db.trade("2024-05-30", "VTI", "SELL", 400, 215), 86000), "");
  // The second sale brought 1500 * 57.186 = 85779, enough for the 85729 asked; it is the purchase
  // that has nothing left.
  EXPECT_EQ(confirm(db.trade("2024-05-31", "VXUS", "SELL", 1500, 57.186), 85729),
            "Other decisions already attribute 86000.00 of the 86000.00 that the VOO purchase of "
            "2024-06-03 cost, so at most 0.00 is left for this one.");
  EXPECT_EQ(db.count("allocation_decisions"), 1);
  EXPECT_EQ(db.count("allocation_decision_legs"), 2);
}

TEST(DecisionLedger, AnAttributionOutsideItsTradeIsRefused) {
  Ledger db;
  // A $4,100 sale and a $2,900 purchase; each case trades anew, since the
  // decisions confirmed before would attribute the trades' amounts.
  int sales = 0;
  // The trades differ only in their account, so the same error text fits each of them.
  const auto new_sale = [&] {
    return db.trade("2024-03-11", "VTI", "SELL", 41, 100, "Z" + std::to_string(++sales));
  };
  int purchases = 0;
  const auto new_purchase = [&] {
    return db.trade("2024-03-12", "VXUS", "BUY", 58, 50, "Y" + std::to_string(++purchases));
  };
  const std::string sale_text =
      "The amount attributed to the VTI sale of 2024-03-11 must be above 0 and at most 4100.00.";
  const std::string purchase_text =
      "The amount attributed to the VXUS purchase of 2024-03-12 must be above 0 and at most "
      "2900.00.";
  struct Case {
    double attributed;
    double leg;
    std::string error;
  };
  // The limits are above 0 and up to the trade's amount, with less than half a cent of tolerance
  // shown: 2900.004 passes, 2900.01 does not. One cent is accepted as a part.
  const std::vector<Case> cases = {
      {29000, 2900, sale_text},
      {-0.01, 2900, sale_text},
      {4100, -2900, purchase_text},
      {4100, 2900.01, purchase_text},
      // Nothing attributed is no leg of the decision.
      {0, 2900, sale_text},
      {4100, 0, purchase_text},
      // Within half a cent of the trade's amount: the dialog's rounding.
      {4100.004, 2900.004, ""},
      {0.01, 0.01, ""},
  };
  for (const Case& c : cases) {
    // The trades are recorded when the lambda is created, not when it runs, so error_of() sees
    // only what confirming them throws.
    const auto confirm = [&, sale = new_sale(), purchase = new_purchase()] {
      confirm_allocation_decision(
          db.mgr, db.input({{sale, "source", c.attributed}, {purchase, "destination", c.leg}}),
          std::nullopt);
    };
    EXPECT_EQ(error_of(confirm), c.error) << c.attributed << " " << c.leg;
  }
  // Just the last two cases were accepted, with two legs each.
  EXPECT_EQ(db.count("allocation_decisions"), 2);
  EXPECT_EQ(db.count("allocation_decision_legs"), 4);

  // Through the command, as the dialog sends it.
  const auto legs = Json::array(
      {{{"transaction_id", new_sale()}, {"role", "source"}, {"amount_attributed", 29000}}});
  EXPECT_EQ(error_of([&] {
              db.call("confirm_allocation_decision",
                      {{"input", {{"account_id", "Z1234"}, {"legs", legs}}}});
            }),
            sale_text);
  EXPECT_EQ(db.count("allocation_decisions"), 2);
}

TEST(DecisionLedger, DemoIsReadOnlyButListed) {
  Ledger db;
  {
    // The inner scope closes this connection before the ledger reads the demo database. The row is
    // inserted directly, since the ledger refuses to write there.
    Connection demo = zarn::host::open_write_connection(db.demo);
    demo.execute(
        "INSERT INTO allocation_decisions (account_id, status) VALUES ('D0001', 'confirmed')");
  }
  const auto demo = std::optional{DataSource::Demo};
  const ConfirmDecisionInput in = db.input({{db.sell, "source", 1}});
  // Each way of changing a decision must refuse the demo source itself; one that skipped the check
  // would change the demo data.
  for (const std::function<void()>& write : std::vector<std::function<void()>>{
           [&] { confirm_allocation_decision(db.mgr, in, demo); },
           [&] { dismiss_proposal(db.mgr, in, demo); },
           [&] { update_allocation_decision(db.mgr, 1, "x", std::nullopt, demo); },
           [&] { delete_allocation_decision(db.mgr, 1, demo); },
       }) {
    EXPECT_EQ(error_of(write), "demo portfolio is read-only");
  }
  const std::vector<AllocationDecision> listed =
      list_allocation_decisions(db.mgr, std::nullopt, demo);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].account_id, "D0001");
  // The demo's decision must not show up under the user's own portfolio.
  EXPECT_TRUE(list_allocation_decisions(db.mgr, std::nullopt, DataSource::Portfolio).empty());
  EXPECT_EQ(db.count("allocation_decisions"), 0);
}

TEST(DecisionLedger, InputDecoding) {
  // Unknown keys are passed over, a null name counts as not given, a whole number is accepted for
  // a decimal field, and an absent destination type becomes `security`.
  const ConfirmDecisionInput object = decode_input(
      R"({"account_id":"Z1","name":null,"rationale":"ignored","confidence_score":1,)"
      R"("legs":[{"transaction_id":7,"role":"source","amount_attributed":100,"extra":1}]})");
  EXPECT_EQ(object.destination_type, "security");
  EXPECT_FALSE(object.name);
  ASSERT_EQ(object.legs.size(), 1u);
  EXPECT_EQ(object.legs[0].amount_attributed, 100.0);

  // A record can also be an array in field order, and so can its legs. The last field, the
  // destination type, may be missing: 8 elements decode, while the 7 tried below do not, because
  // the legs are required.
  const ConfirmDecisionInput array =
      decode_input(R"(["Z1",null,"n",null,null,0.5,"{}",[[7,"destination",1.5]]])");
  EXPECT_EQ(array.destination_type, "security");
  EXPECT_EQ(array.notes, "n");
  EXPECT_EQ(array.legs.at(0).role, "destination");
  EXPECT_EQ(decode_input(R"(["Z1",null,null,null,null,null,null,[],"cash"])").destination_type,
            "cash");

  // Leaving the destination type out is allowed but an explicit null is not. An integer field
  // refuses `12.0` even though its value is whole.
  for (
      const auto& [text, error] : std::vector<std::pair<const char*, const char*>>{
          {R"({"account_id":"Z1","legs":[],"destination_type":null})",
           "invalid type: null, expected a string"},
          {R"(["Z1",null,null,null,null,null,null])",
           "invalid length 7, expected struct ConfirmDecisionInput with 9 elements"},
          {R"({"name":"x"})", "missing field `account_id`"},
          {R"({"account_id":"Z1"})", "missing field `legs`"},
          {R"({"account_id":"Z1","legs":[{"transaction_id":12.0,"role":"source","amount_attributed":1}]})",
           "invalid type: floating point `12.0`, expected i64"},
          {R"({"account_id":"Z1","legs":[{"transaction_id":1,"amount_attributed":1}]})",
           "missing field `role`"},
          {R"("Z1")", "invalid type: string \"Z1\", expected struct ConfirmDecisionInput"},
      }) {
    EXPECT_EQ(error_of([&] { decode_input(text); }), error) << text;
  }
}

TEST(DecisionLedger, ConfirmThroughTheDispatcher) {
  Ledger db;
  // The command answers with the bare id, not with an object. The outer braces around the leg make
  // `legs` an array with one element.
  const Json id = db.call(
      "confirm_allocation_decision",
      {{"input",
        {{"account_id", "Z1234"},
         {"legs",
          {{{"transaction_id", db.sell}, {"role", "source"}, {"amount_attributed", 1000}}}}}}});
  EXPECT_TRUE(id.is_number_integer());
  EXPECT_EQ(db.call("list_allocation_decisions", {{"status", "confirmed"}})[0]["id"], id);
  // Through the dispatcher a decoding error is prefixed with the argument and the command, which
  // direct decoding does not add.
  EXPECT_EQ(error_of([&] { db.call("dismiss_proposal", {{"input", {{"account_id", "Z1234"}}}}); }),
            "invalid args `input` for command `dismiss_proposal`: missing field `legs`");
  EXPECT_TRUE(db.call("delete_allocation_decision", {{"id", id}}).is_null());
}
