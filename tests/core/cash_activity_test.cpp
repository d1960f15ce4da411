/*
 * Checks how a broker's history row becomes a cash flow: the action text gives the direction, the
 * cash balance gives the status, and the status decides which date is tried first. The first tests
 * take these pieces one at a time, the last runs whole rows through cash_flow_from_record. Those
 * rows start from deposit_row() and change at most two fields. The fingerprint test hashes the
 * same account, date, action, description and amount as the unchanged row gives, so the two tests
 * have to agree on one hash.
 */
#include "zarn/core/csv_import/cash_activity.hpp"

#include <gtest/gtest.h>

#include "zarn/core/fingerprint.hpp"

namespace csv = zarn::csv;
using csv::CashDirection;

namespace {

// A deposit that is accepted as it stands. The run date and the settlement date differ, so a test
// can tell which of them a flow was dated by; the symbol stays empty, because a row with one is no
// cash flow.
csv::TransactionRecord deposit_row() {
  csv::TransactionRecord r;
  r.run_date = "01/05/2024";
  r.action = "ELECTRONIC FUNDS TRANSFER RECEIVED";
  r.description = "No Description";
  r.amount = "500";
  r.cash_balance = "1234.56";
  r.settlement_date = "01/08/2024";
  return r;
}

}  // namespace

TEST(CashActivity, PhrasesInOrder) {
  // A text can hold phrases of both directions: "DIRECT DEBIT then CHECK RECEIVED" has to come out
  // as Paid. Letter case does not matter but spacing does, so "WIRE  PAID" with two spaces matches
  // nothing.
  const struct {
    std::string_view action;
    std::optional<CashDirection> expected;
  } cases[] = {
      {"Electronic Funds Transfer Paid (Cash)", CashDirection::Paid},
      {"DIRECT DEBIT INSURANCE", CashDirection::Paid},
      {"WIRE PAID OUT", CashDirection::Paid},
      {"check paid", CashDirection::Paid},
      {"Electronic Funds Transfer Received (Cash)", CashDirection::Received},
      {"DIRECT DEPOSIT PAYROLL", CashDirection::Received},
      {"Wire Received", CashDirection::Received},
      {"CHECK RECEIVED", CashDirection::Received},
      {"DIRECT DEBIT then CHECK RECEIVED", CashDirection::Paid},
      {"DIVIDEND RECEIVED", std::nullopt},
      {"WIRE  PAID", std::nullopt},
      {"", std::nullopt},
      // Transfers to and from other accounts and tax withheld leave or enter
      // the account as their amount's sign says.
      {"TRANSFERRED TO VS Z12345678 CONTRIBUTION CURRENT YEAR (Cash)", CashDirection::OfAmount},
      {"TRANSFERRED TO VS Z12345678 (Cash)", CashDirection::OfAmount},
      {"TRANSFERRED TO VS CONTRA ACCOUNT (Cash)", CashDirection::OfAmount},
      {"Transferred From VS X1", CashDirection::OfAmount},
      {"FED TAX W/H FEDERAL TAX WITHHELD (Cash)", CashDirection::OfAmount},
      {"STATE TAX W/H (Cash)", CashDirection::OfAmount},
      {"PARTIC CONTR CURRENT YEAR", CashDirection::OfAmount},
      // Phrases are whole words: "CONTR" is no word of "CONTRA".
      {"CONTRA ENTRY", std::nullopt},
      {"JOURNALED GOODWILL ADJUSTMENT (Cash)", std::nullopt},
      {"FOREIGN TAX PAID VANGUARD TOTAL INTL", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(csv::cash_direction(c.action), c.expected) << c.action;

  // Money earned or paid inside the account, by the same table.
  for (const std::string_view inside :
       {"DIVIDEND RECEIVED VTI", "REINVESTMENT VTI", "INTEREST EARNED", "FOREIGN TAX PAID",
        "LONG-TERM CAP GAIN", "FEE CHARGED", "IN LIEU OF FRX SHARE"}) {
    EXPECT_TRUE(csv::is_income(inside)) << inside;
  }
  // "FEEDER" is here because "FEE" has to match as a whole word. Tax withheld is told apart from
  // foreign tax paid: the first has a direction and is no income, the second is the other way
  // round.
  for (const std::string_view not_inside :
       {"FED TAX W/H FEDERAL TAX WITHHELD", "TRANSFERRED TO VS CONTRA ACCOUNT", "FEEDER",
        "JOURNALED GOODWILL ADJUSTMENT", "DIRECT DEPOSIT"}) {
    EXPECT_FALSE(csv::is_income(not_inside)) << not_inside;
  }
}

TEST(CashActivity, Status) {
  // The status depends on whether the balance reads as a number, not on the word itself:
  // "Processing." with its full stop and an empty text are processing too, while "(12.00)" is a
  // number and so posted.
  const struct {
    std::string_view balance;
    std::string_view expected;
  } cases[] = {
      {"1234.56", "posted"}, {" -3 ", "posted"},           {"0", "posted"},
      {"", "processing"},    {"Processing", "processing"}, {"PROCESSING", "processing"},
      {"$1,234", "posted"},  {"(12.00)", "posted"},        {"Processing.", "processing"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv::cash_flow_status(c.balance), c.expected) << c.balance;
}

TEST(CashActivity, GoldenFingerprints) {
  const std::string text = csv::cash_flow_fingerprint_text(
      "Z1234", "2024-01-08", "ELECTRONIC FUNDS TRANSFER RECEIVED", "No Description", 500);
  EXPECT_EQ(text, "Z1234|2024-01-08|ELECTRONIC FUNDS TRANSFER RECEIVED|No Description|500.00");
  // The hash is written out so that a change to the text or to the hash function fails here;
  // either would give the same row another fingerprint.
  EXPECT_EQ(zarn::source_fingerprint(text), "545c35ef69bd967c");
  // An empty description keeps its place between two bars, and the amount is rounded to cents,
  // -12.345 to -12.35.
  EXPECT_EQ(csv::cash_flow_fingerprint_text("A", "d", "x", "", -12.345), "A|d|x||-12.35");
  // Amounts equal to the cent share one text.
  EXPECT_EQ(csv::cash_flow_fingerprint_text("A", "d", "x", "y", 500.001),
            csv::cash_flow_fingerprint_text("A", "d", "x", "y", 500));
}

TEST(CashActivity, FlowFromRecord) {
  const auto posted = csv::cash_flow_from_record(deposit_row(), "Z1234");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->effective_date, "2024-01-08");
  EXPECT_EQ(posted->status, "posted");
  EXPECT_TRUE(posted->is_posted);
  EXPECT_FALSE(posted->is_withdrawal);
  EXPECT_EQ(posted->description, "ELECTRONIC FUNDS TRANSFER RECEIVED");
  EXPECT_EQ(posted->amount, 500.0);
  // The same hash as in GoldenFingerprints, since the row gives the same account, settlement date,
  // action, description and amount.
  EXPECT_EQ(posted->source_fingerprint, "545c35ef69bd967c");

  // Processing flows are dated by the run date, even with a settlement date.
  auto processing = deposit_row();
  processing.cash_balance = "Processing";
  const auto pending = csv::cash_flow_from_record(processing, "Z1234");
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->effective_date, "2024-01-05");
  EXPECT_EQ(pending->status, "processing");
  EXPECT_FALSE(pending->is_posted);
  // The dates differ, 2024-01-05 against 2024-01-08, and the date is part of the fingerprinted
  // text, so the same deposit has another fingerprint once it is posted.
  EXPECT_NE(pending->source_fingerprint, posted->source_fingerprint);

  // A posted flow falls back to the run date when the settlement does not read.
  auto unsettled = deposit_row();
  unsettled.settlement_date = "later";
  EXPECT_EQ(csv::cash_flow_from_record(unsettled, "Z1")->effective_date, "2024-01-05");
  // ... and needs no run date when the settlement reads.
  auto no_run = deposit_row();
  no_run.run_date = "x";
  EXPECT_EQ(csv::cash_flow_from_record(no_run, "Z1")->effective_date, "2024-01-08");

  auto withdrawal = deposit_row();
  // The spaces around the action do not stop the match and are gone from the description.
  withdrawal.action = "  Direct Debit  ";
  withdrawal.amount = "-75.5";
  const auto paid = csv::cash_flow_from_record(withdrawal, "Z1");
  ASSERT_TRUE(paid);
  EXPECT_TRUE(paid->is_withdrawal);
  EXPECT_EQ(paid->description, "Direct Debit");
  EXPECT_EQ(paid->amount, -75.5);

  // Money of a retirement or health savings account moves as its sign says,
  // whatever the broker writes the amount like.
  const struct {
    std::string_view action, amount;
    double expected;
    bool withdrawal;
  } retirement[] = {
      {"PARTIC CONTR CURRENT YEAR", "50.00", 50, false},
      {"NORMAL DISTR PARTIAL", "(20.00)", -20, true},
      {"CASH CONTRIBUTION CURRENT YEAR", "$7,500.00", 7500, false},
      {"TRANSFERRED TO VS Z12345678 CONTRIBUTION CURRENT YEAR", "-7,000.00", -7000, true},
  };
  for (const auto& c : retirement) {
    auto row = deposit_row();
    row.action = c.action;
    row.amount = c.amount;
    const auto flow = csv::cash_flow_from_record(row, "Z1");
    ASSERT_TRUE(flow) << c.action;
    EXPECT_EQ(flow->amount, c.expected) << c.action;
    EXPECT_EQ(flow->is_withdrawal, c.withdrawal) << c.action;
  }

  // Each case overwrites one field of a sound deposit, named by a member pointer, and that alone
  // has to make the row no cash flow. "5OO" is spelled with letters, not zeros.
  const struct {
    std::string csv::TransactionRecord::* field;
    std::string value;
  } skipped[] = {
      {&csv::TransactionRecord::symbol, "AAPL"},
      {&csv::TransactionRecord::action, "DIVIDEND RECEIVED"},
      {&csv::TransactionRecord::amount, ""},
      {&csv::TransactionRecord::amount, "5OO"},
  };
  for (const auto& c : skipped) {
    auto row = deposit_row();
    row.*c.field = c.value;
    EXPECT_FALSE(csv::cash_flow_from_record(row, "Z1")) << c.value;
  }
  // Copied from the processing row, which is dated by its run date: the readable settlement date
  // is no substitute here, though it was for the posted row without a run date.
  auto pending_without_date = processing;
  pending_without_date.run_date = "";
  EXPECT_FALSE(csv::cash_flow_from_record(pending_without_date, "Z1"));
}
