/*
 * Checks how plain lists of trades are turned into proposals that link sales to purchases, and how
 * those proposals are scored and worded. No database is involved: trades are built in memory,
 * scanned as of a fixed day, and the result is compared as JSON or as one short line per proposal.
 * A sale is matched with purchases after it or shortly before it, and what remains of its proceeds
 * can become a proposal of cash. The scoring functions are also called directly, with numbers at
 * the edges of their ranges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/commands/allocation_decisions/engine.hpp"
#include "zarn/host/json/writer.hpp"

using namespace zarn::host::commands;

namespace {

// Cash proposals count as idle until this day, so their expected days depend on it: from
// 2024-03-01 it is 121 days.
constexpr zarn::text::Date kDecisionDay{std::chrono::year(2024), std::chrono::month(6),
                                        std::chrono::day(30)};

// A trade at $10 a share: sales bring cash in, purchases pay it out. Its
// texts are the literals the cases give.
ProposalTransaction trade(std::int64_t id, std::string_view date, std::string_view symbol,
                          std::string_view action, double dollars,
                          std::string_view account = "Z1234") {
  // Shares and cash have opposite signs. A sale of 1000 is -100 shares and +1000 in cash; a
  // purchase of 600 is 60 shares and -600.
  const double sign = action == "SELL" ? -1 : 1;
  // The text fields only view the characters given, so an argument must outlive the trade and what
  // is built from it. String literals do; a temporary std::string would not.
  return {.id = id,
          .order_date = date,
          .symbol = symbol,
          .action_type = action,
          .account_id = account,
          .quantity = sign * dollars / 10,
          .price = 10,
          .amount = -sign * dollars};
}

// Copies the views into strings, so that a list of symbols can be compared with a plain vector of
// strings.
std::vector<std::string> texts(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

// "kind account sources>destinations days: id=attributed ..." per proposal.
std::vector<std::string> summary(const std::vector<ProposalTransaction>& txns) {
  std::vector<std::string> out;
  // Kept in a local for the whole loop, since each `p` refers into it.
  const Proposals proposals = build_allocation_proposals(txns, kDecisionDay);
  for (const AllocationProposal& p : proposals.list) {
    // The letter is C for cash, B for a purchase made before the sale and R for one made after it.
    // B is recognised by the start of the rationale, so rewording that text would turn B lines
    // into R.
    std::string line =
        p.destination_type == "cash" ? "C" : (p.rationale.starts_with("Back-funded") ? "B" : "R");
    line += " " + std::string(p.account_id) + " ";
    // Source symbols are joined without a separator, destinations with commas.
    for (const std::string& s : texts(p.source_symbols)) line += s;
    line += ">";
    for (std::size_t i = 0; i < p.destination_symbols.size(); ++i) {
      line += (i ? "," : "") + std::string(p.destination_symbols[i]);
    }
    line += " " + std::to_string(p.idle_days) + ":";
    for (const ProposalLeg& leg : p.legs) {
      // The cast cuts off cents, so a wrong fraction of a dollar would not show in these lines;
      // amounts that need cents are compared as doubles elsewhere.
      line += " " + std::to_string(leg.transaction_id) + "=" +
              std::to_string(static_cast<long long>(leg.amount_attributed));
    }
    out.push_back(line);
  }
  return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(ProposalEngine, RedeploymentAfterSaleWithRemainderToCash) {
  const std::vector<ProposalTransaction> txns = {
      trade(1, "2024-03-01", "AAA", "SELL", 1000),
      trade(2, "2024-03-05", "BBB", "BUY", 600),
      trade(3, "2024-03-10", "CCC", "BUY", 300),
  };
  const Proposals proposals = build_allocation_proposals(txns, kDecisionDay);
  ASSERT_EQ(proposals.list.size(), 2u);
  EXPECT_EQ(zarn::host::json::text(proposals.list[0]),
            R"({"account_id":"Z1234","source_symbols":["AAA"],"destination_symbols":["BBB","CCC"],)"
            R"("destination_type":"security","idle_start":"2024-03-01","idle_end":"2024-03-05",)"
            R"("idle_days":4,"total_proceeds":1000.0,"total_redeployed":900.0,)"
            R"("leftover_cash":100.0,"confidence_score":0.9416666666666667,)"
            R"("confidence_factors":{"timing":0.8666666666666667,"amount_match":0.9,)"
            R"("idle_duration":1.0,"cleanliness":1.0},)"
            R"("rationale":"Proceeds 90% redeployed within 4 days","legs":[)"
            R"({"transaction_id":1,"order_date":"2024-03-01","symbol":"AAA","action_type":"SELL",)"
            R"("quantity":-100.0,"price":10.0,"amount":1000.0,"amount_attributed":900.0},)"
            R"({"transaction_id":2,"order_date":"2024-03-05","symbol":"BBB","action_type":"BUY",)"
            R"("quantity":60.0,"price":10.0,"amount":-600.0,"amount_attributed":600.0},)"
            R"({"transaction_id":3,"order_date":"2024-03-10","symbol":"CCC","action_type":"BUY",)"
            R"("quantity":30.0,"price":10.0,"amount":-300.0,"amount_attributed":300.0}]})");
  // The 10% left over is just enough for a trim to cash, idle until today.
  const AllocationProposal& cash = proposals.list[1];
  // The cash destination is written as this fund symbol, though no trade in the list names it.
  EXPECT_EQ(texts(cash.destination_symbols), std::vector<std::string>{"SPAXX**"});
  EXPECT_EQ(cash.idle_end, "2024-06-30");
  EXPECT_EQ(cash.idle_days, 121);
  // The proceeds here are only the part of the sale not redeployed, 100 of 1000, not the whole
  // sale.
  EXPECT_DOUBLE_EQ(cash.total_proceeds, 100);
  EXPECT_DOUBLE_EQ(cash.leftover_cash, 100);
  EXPECT_EQ(cash.rationale, "Trim to cash \u00b7 10% of proceeds held in cash/MM");
  ASSERT_EQ(cash.legs.size(), 1u);
  EXPECT_DOUBLE_EQ(cash.legs[0].amount_attributed, 100);
}

// CCC and BBB lie 2 and 3 days before the sale and fund 300 + 500 = 800 of it; DDD at 4 days is
// too early. The sale's leg comes first, then the purchases by date. The 200 left is 20% of the
// proceeds and goes to cash, idle for the 118 days from the sale to the decision day.
TEST(ProposalEngine, BackFundingAheadOfSale) {
  // Scanned backwards from the sale, ordered by date; 4 days back ends the scan.
  EXPECT_EQ(summary({
                trade(1, "2024-02-29", "DDD", "BUY", 400),
                trade(2, "2024-03-01", "BBB", "BUY", 500),
                trade(3, "2024-03-02", "CCC", "BUY", 300),
                trade(4, "2024-03-04", "AAA", "SELL", 1000),
            }),
            (Lines{"B Z1234 AAA>BBB,CCC 3: 4=800 2=500 3=300", "C Z1234 AAA>SPAXX** 118: 4=200"}));
  const Proposals one_buy =
      build_allocation_proposals(std::vector{trade(1, "2024-03-01", "BBB", "BUY", 1000),
                                             trade(2, "2024-03-02", "AAA", "SELL", 1000)},
                                 kDecisionDay);
  ASSERT_EQ(one_buy.list.size(), 1u);
  // The wording follows the counts, with singular `buy` and `day` for one.
  EXPECT_EQ(one_buy.list[0].rationale, "Back-funded \u00b7 1 buy in 1 day \u00b7 100% of proceeds");
  // Back-funding timing loses a third for each day between purchase and sale, so one day leaves
  // 2/3.
  EXPECT_DOUBLE_EQ(one_buy.list[0].confidence_factors.timing, 2.0 / 3);
  // The purchase came first, so the idle span runs from the purchase to the sale and its length
  // stays positive.
  EXPECT_EQ(one_buy.list[0].idle_start, "2024-03-01");
  EXPECT_EQ(one_buy.list[0].idle_end, "2024-03-02");
}

// At 110% the purchase of 110 is capped at the 100 the sale brought, and the 10 beyond that is not
// offered to the CCC sale a day later, which goes to cash. At 111% the purchase is not matched,
// and the sale goes to cash whole.
TEST(ProposalEngine, ScanRules) {
  // `expected` holds the lines of summary() in the order of the proposals; an empty list means
  // that none may be made.
  struct Case {
    const char* name;
    std::vector<ProposalTransaction> txns;
    Lines expected;
  };
  // In the row with six trades, the AAA purchase is passed over and the second AAA sale does not
  // stop the search, so BBB's 40 goes to the sale of March 1. The XXX sale does stop it, which
  // leaves CCC's 40 to XXX. The 60 and 50 remaining from the AAA sales become cash proposals,
  // listed after the redeployments. A date with a time of day does not parse; its idle days come
  // out as the largest 64-bit number.
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"no sale", {trade(1, "2024-03-01", "BBB", "BUY", 100)}, {}},
      {"sales 7 days apart form one group",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-08", "AAA", "SELL", 100),
        trade(3, "2024-03-09", "BBB", "BUY", 200)},
       {"R Z1234 AAA>BBB 1: 1=100 2=100 3=200"}},
      {"8 days apart: two groups, the purchase goes to the later one",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-09", "AAA", "SELL", 100),
        trade(3, "2024-03-10", "BBB", "BUY", 100)},
       {"R Z1234 AAA>BBB 9: 1=100 3=100", "C Z1234 AAA>SPAXX** 113: 2=100"}},
      {"a purchase 30 days after is a candidate, 31 days is not",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-31", "BBB", "BUY", 50),
        trade(3, "2024-04-01", "CCC", "BUY", 50)},
       {"R Z1234 AAA>BBB 30: 1=50 2=50", "C Z1234 AAA>SPAXX** 121: 1=50"}},
      {"another symbol's sale ends the window; the same symbol's does not; own buys skipped",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-02", "AAA", "BUY", 40),
        trade(3, "2024-03-10", "AAA", "SELL", 50), trade(4, "2024-03-11", "BBB", "BUY", 40),
        trade(5, "2024-03-12", "XXX", "SELL", 40), trade(6, "2024-03-13", "CCC", "BUY", 40)},
       {"R Z1234 AAA>BBB 10: 1=40 4=40", "R Z1234 XXX>CCC 1: 5=40 6=40",
        "C Z1234 AAA>SPAXX** 121: 1=60", "C Z1234 AAA>SPAXX** 112: 3=50"}},
      {"more than 110% of the proceeds is no redeployment",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-02", "BBB", "BUY", 111)},
       {"C Z1234 AAA>SPAXX** 121: 1=100"}},
      {"up to 110% covers the sale whole and claims the purchase for later sales",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-02", "BBB", "BUY", 110),
        trade(3, "2024-03-03", "CCC", "SELL", 50)},
       {"R Z1234 AAA>BBB 1: 1=100 2=100", "C Z1234 CCC>SPAXX** 119: 3=50"}},
      {"a remainder under 10% stays unproposed",
       {trade(1, "2024-03-01", "AAA", "SELL", 100), trade(2, "2024-03-02", "BBB", "BUY", 95)},
       {"R Z1234 AAA>BBB 1: 1=95 2=95"}},
      {"a sale date that does not parse goes to cash whole",
       {trade(1, "2024-03-01 10:00", "AAA", "SELL", 100), trade(2, "2024-03-02", "BBB", "BUY", 90)},
       {"C Z1234 AAA>SPAXX** 9223372036854775807: 1=100"}},
      {"accounts in order, each with its own claims",
       {trade(1, "2024-03-01", "AAA", "SELL", 100, "Z9999"),
        trade(2, "2024-03-02", "BBB", "BUY", 100, "Z9999"),
        trade(3, "2024-03-01", "AAA", "SELL", 100, "Z1111"),
        trade(4, "2024-03-02", "BBB", "BUY", 100, "Z1111")},
       {"R Z1111 AAA>BBB 1: 3=100 4=100", "R Z9999 AAA>BBB 1: 1=100 2=100"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summary(c.txns), c.expected) << c.name;
  }
}

// The two directions treat a purchase of 0 differently, and both outcomes are fixed here.
TEST(ProposalEngine, ZeroAmountPurchaseEndsRedeploymentButBackFundingRecordsIt) {
  const Proposals after =
      build_allocation_proposals(std::vector{trade(1, "2024-03-01", "AAA", "SELL", 100),
                                             trade(2, "2024-03-02", "BBB", "BUY", 0),
                                             trade(3, "2024-03-02", "BBB", "BUY", 50)},
                                 kDecisionDay);
  // Both purchases form one group of 50; the zero one stops the attribution.
  ASSERT_FALSE(after.list.empty());
  // Only the sale's leg is left, yet the redeployed total below still shows the group's 50.
  EXPECT_EQ(after.list[0].legs.size(), 1u);
  EXPECT_DOUBLE_EQ(after.list[0].total_redeployed, 50);

  const Proposals before = build_allocation_proposals(
      std::vector{trade(1, "2024-03-01", "BBB", "BUY", 0), trade(2, "2024-03-01", "BBB", "BUY", 60),
                  trade(3, "2024-03-02", "AAA", "SELL", 100)},
      kDecisionDay);
  ASSERT_FALSE(before.list.empty());
  // The sale is leg 0 and the purchases follow, the one of 0 included.
  ASSERT_EQ(before.list[0].legs.size(), 3u);
  EXPECT_DOUBLE_EQ(before.list[0].legs[1].amount_attributed, 0);
  EXPECT_DOUBLE_EQ(before.list[0].legs[2].amount_attributed, 60);
}

// The score is the mean of four factors. Timing loses 1/30 per day and the amount match falls with
// the distance from 100% on either side: 800 of 1000 after 3 days gives (0.9 + 0.8 + 1 + 1) / 4 =
// 0.925. In these rows, a timing or amount factor of 0.8 or less makes the text lead with the
// weaker of the two; otherwise the general sentence is used.
TEST(ProposalScoring, RationaleAndFactors) {
  struct Case {
    double proceeds, matched;
    std::int64_t days;
    const char* rationale;
    double score;
  };
  for (const Case& c : {
           Case{1000, 1000, 0, "Proceeds 100% redeployed within 0 days", 1.0},
           Case{1000, 1000, 1, "Proceeds 100% redeployed within 1 days", 0.9916666666666667},
           Case{1000, 1100, 0, "Proceeds 110% redeployed within 0 days", 0.975},
           // timing and amount both 0.8: ties go to timing
           Case{1000, 800, 6, "Redeployed in 6 days; 80% of proceeds covered", 0.9},
           Case{1000, 800, 3, "Only 80% of proceeds redeployed within 3 days", 0.925},
           Case{1000, 1000, 30, "Redeployed in 30 days; 100% of proceeds covered", 0.675},
       }) {
    const Scoring s = score_redeployment(c.proceeds, c.matched, c.days);
    EXPECT_EQ(s.rationale.text(), c.rationale);
    EXPECT_DOUBLE_EQ(s.score, c.score) << c.rationale;
  }
  // The idle factor stays full through day 21, then loses 1/30 a day: 29/30 on day 22 and 0 on day
  // 51.
  EXPECT_DOUBLE_EQ(score_redeployment(1000, 1000, 22).factors.idle_duration, 29.0 / 30);
  EXPECT_DOUBLE_EQ(score_redeployment(1000, 1000, 21).factors.idle_duration, 1);
  EXPECT_DOUBLE_EQ(score_redeployment(1000, 1000, 51).factors.idle_duration, 0);
  EXPECT_EQ(score_back_funding(1000, 500, 0, 2).rationale.text(),
            "Back-funded \u00b7 2 buys in 0 days \u00b7 50% of proceeds");
  // Three days is the far end of the back-funding window, where timing has dropped to 0.
  EXPECT_DOUBLE_EQ(score_back_funding(1000, 1000, 3, 1).factors.timing, 0);
  // Every number at its widest still fits the rationale's room.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  // The share of -1e300 is far outside 64 bits and is held at the lowest value instead of
  // overflowing.
  EXPECT_EQ(score_back_funding(1, -1e300, kLowest, std::numeric_limits<std::size_t>::max())
                .rationale.text(),
            "Back-funded \u00b7 18446744073709551615 buys in -9223372036854775808 days \u00b7 "
            "-9223372036854775808% of proceeds");

  // Takes a fraction and gives whole percent, with halves rounded away from zero: 12.5 becomes 13
  // and -12.5 becomes -13. Values too large for 64 bits stop at the limit, and NaN gives 0.
  EXPECT_EQ(percentage(0.125), 13);
  EXPECT_EQ(percentage(0.004), 0);
  EXPECT_EQ(percentage(-0.125), -13);
  EXPECT_EQ(percentage(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(percentage(std::nan("")), 0);
  // The result is signed, and 2024 is a leap year: back over February 29 to February 28 is -2.
  EXPECT_EQ(days_between("2024-03-01", "2024-02-28"), -2);
  // Text after the day makes the date unreadable; the answer is the marker value, not an
  // exception.
  EXPECT_EQ(days_between("2024-03-01", "2024-3-1x"), kUnparsedDays);
}
