/*
 * Checks which sales a scan of the trades proposes as allocation decisions, and how recorded
 * decisions, the look-back window and duplicate accounts change that list. Each test enters
 * trades, scans with a fixed today, and compares the proposals in order. Confirming or dismissing
 * writes to the same databases, so a later scan in the same test sees the effect.
 */
#include <gtest/gtest.h>

#include "decisions_test_support.hpp"
#include "zarn/host/commands/allocation_decisions/ledger.hpp"
#include "zarn/host/commands/allocation_decisions/proposals.hpp"

using namespace zarn::host::commands;
using zarn::host::DataSource;
using zarn::testing::DecisionDatabases;
using zarn::testing::input_of;

namespace {

// Window edges and idle days are counted from this date, so the trade dates below are chosen
// relative to it.
constexpr zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(6),
                                  std::chrono::day(30)};

struct ProposalDatabases : DecisionDatabases {
  // Leaving out the days uses the default window, which the look-back test shows to be 365 days.
  Proposals scan(std::optional<std::string> account = std::nullopt,
                 std::optional<std::int64_t> days = std::nullopt) {
    return propose_allocation_decisions(mgr, account, days, std::nullopt, kToday);
  }

  // "account symbols" of each proposal's sale.
  std::vector<std::string> sales(std::optional<std::string> account = std::nullopt,
                                 std::optional<std::int64_t> days = std::nullopt) {
    // Names are copied into strings, so the lines outlive the scan they came from.
    std::vector<std::string> out;
    for (const AllocationProposal& p : scan(account, days).list) {
      std::string line(p.account_id);
      for (const std::string_view s : p.source_symbols) line += " " + std::string(s);
      out.push_back(line);
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(ProposalCommand, HidesConfirmedAndDismissedProposals) {
  ProposalDatabases db;
  db.trade("2024-03-01", "AAA", "SELL", 10, 100);
  db.trade("2024-03-04", "BBB", "BUY", 19, 50);  // 95%: no trim to cash after it
  db.trade("2024-04-30", "EEE", "BUY", 5, 100);
  // EEE was bought for 500 a day before this sale of 500, making it a back-funding. CCC below has
  // no purchase near it and becomes a trim to cash.
  db.trade("2024-05-01", "DDD", "SELL", 5, 100);
  db.trade("2024-05-20", "CCC", "SELL", 10, 100);
  // Kept in a variable because the references below point into its list, and they are used after
  // later scans.
  const Proposals all = db.scan();
  ASSERT_EQ(all.list.size(), 3u);
  const AllocationProposal& redeploy = all.list[0];
  const AllocationProposal& back_fund = all.list[1];
  const AllocationProposal& cash = all.list[2];
  ASSERT_EQ(redeploy.source_symbols[0], "AAA");
  ASSERT_EQ(back_fund.source_symbols[0], "DDD");
  ASSERT_EQ(cash.source_symbols[0], "CCC");

  // The same sale legs confirmed as securities do not stand for the trim to cash.
  ConfirmDecisionInput as_security = input_of(cash);
  // Only the destination type differs from the cash proposal, and that is enough for all three
  // proposals to remain.
  as_security.destination_type = "security";
  confirm_allocation_decision(db.mgr, as_security, std::nullopt);
  EXPECT_EQ(db.scan().list.size(), 3u);

  confirm_allocation_decision(db.mgr, input_of(redeploy), std::nullopt);
  EXPECT_EQ(db.sales(), (Lines{"Z1234 DDD", "Z1234 CCC"}));

  // A dismissal keeps only the sale legs, and still hides a back-funding.
  const std::int64_t dismissed = dismiss_proposal(db.mgr, input_of(back_fund), std::nullopt);
  dismiss_proposal(db.mgr, input_of(cash), std::nullopt);
  EXPECT_TRUE(db.scan().list.empty());

  // Deleting the dismissal brings DDD back, while the separate dismissal of CCC still holds.
  delete_allocation_decision(db.mgr, dismissed, std::nullopt);
  EXPECT_EQ(db.sales(), Lines{"Z1234 DDD"});
}

TEST(ProposalCommand, LookBackWindowAndAccountFilter) {
  ProposalDatabases db;
  db.trade("2023-06-30", "AAA", "SELL", 1, 100);  // 366 days before today
  db.trade("2023-07-01", "BBB", "SELL", 1, 100);  // 365 days before
  db.trade("2024-06-30", "CCC", "SELL", 1, 100, "Z5678");
  db.trade("2024-06-29 10:00", "DDD", "SELL", 1, 100, "Z5678");

  // The edge is inclusive: 365 days back is in, 366 is out. Within an account, sales are listed by
  // date and not by entry order.
  EXPECT_EQ(db.sales(), (Lines{"Z1234 BBB", "Z5678 DDD", "Z5678 CCC"}));
  EXPECT_EQ(db.sales(std::nullopt, 366),
            (Lines{"Z1234 AAA", "Z1234 BBB", "Z5678 DDD", "Z5678 CCC"}));
  EXPECT_EQ(db.sales("Z5678"), (Lines{"Z5678 DDD", "Z5678 CCC"}));
  EXPECT_TRUE(db.sales("").empty());
  // Zero days leaves just today's sale, and a negative window leaves nothing.
  EXPECT_EQ(db.sales(std::nullopt, 0), Lines{"Z5678 CCC"});
  EXPECT_TRUE(db.sales(std::nullopt, -1).empty());
  // A date with a time is inside the window but not a date to the engine.
  EXPECT_EQ(db.scan("Z5678").list[0].idle_days, kUnparsedDays);
  EXPECT_EQ(db.scan("Z5678").list[1].idle_days, 0);
}

TEST(ProposalCommand, DuplicatesAcrossAccountsKeepARealAccount) {
  ProposalDatabases db;
  // One sale recorded in three accounts must give one proposal, under Z1234 and not History.
  for (const char* account : {"History", "Z9999", "Z1234"}) {
    db.trade("2024-03-01", "AAA", "SELL", 1, 100, account);
  }
  db.trade("2024-03-01", "BBB", "SELL", 1, 100, "ABC");
  db.trade("2024-03-01", "BBB", "SELL", 1, 100, "History");
  // BBB keeps ABC although History was entered last, so the later entry does not simply win.
  EXPECT_EQ(db.sales(), (Lines{"ABC BBB", "Z1234 AAA"}));

  // Quantities are keyed in ten-thousandths and prices in hundredths: -2.5 becomes -25000 and 10.0
  // becomes 1000. Thus 1.00001 and 1.00004 share the key 10000, and tiny differences do not split
  // duplicates.
  const LegKey key = leg_key("2024-03-01", "AAA", -2.5, 10.0);
  EXPECT_EQ(key.quantity_key, -25000);
  EXPECT_EQ(key.price_key, 1000);
  EXPECT_EQ(leg_key("d", "s", 1.00001, 1), leg_key("d", "s", 1.00004, 1));
}

TEST(ProposalCommand, TradesOfOneDayKeepTheOrderTheyWereStoredIn) {
  ProposalDatabases db;
  // The 1000 from this sale is matched by two purchases of 500, one later the same day and one the
  // next day.
  db.trade("2024-03-01", "AAA", "SELL", 10, 100);
  db.trade("2024-03-01", "BBB", "BUY", 5, 100);  // after the sale: redeployed
  db.trade("2024-03-02", "CCC", "BUY", 5, 100);
  db.trade("2024-04-01", "DDD", "BUY", 5, 100);  // before the sale: back-funded
  // Shares its date with DDD's purchase, so only the stored order shows that the purchase came
  // first.
  db.trade("2024-04-01", "EEE", "SELL", 5, 100);
  Lines kinds;
  const Proposals scan = db.scan();
  for (const AllocationProposal& p : scan.list) {
    // The kind is read from the start of the rationale: B for back-funded, R for anything else.
    std::string line = p.rationale.starts_with("Back-funded") ? "B " : "R ";
    for (const std::string_view s : p.source_symbols) line += std::string(s) + ">";
    for (const std::string_view s : p.destination_symbols) line += std::string(s) + " ";
    kinds.push_back(line);
  }
  EXPECT_EQ(kinds, (Lines{"R AAA>BBB CCC ", "B EEE>DDD "}));
}
