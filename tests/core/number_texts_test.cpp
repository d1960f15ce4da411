#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "zarn/core/csv_import/cash_activity.hpp"
#include "zarn/core/csv_import/lookup_yields_fields.hpp"
#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"

namespace {

namespace csv = zarn::csv;
namespace csv_import = zarn::csv_import;

// Texts that name no finite number, each with the letter case a file might use.
constexpr std::string_view kNotFinite[] = {"nan", "-NaN", "inf", "Infinity", "1e400", "-1e400"};

csv::TransactionRecord history_row() {
  csv::TransactionRecord r;
  r.run_date = "01/05/2024";
  r.settlement_date = "01/08/2024";
  r.symbol = "VTI";
  r.price = "10";
  r.quantity = "5";
  r.amount = "-50";
  return r;
}

csv::TransactionRecord transfer_in_row() {
  csv::TransactionRecord r;
  r.run_date = "01/05/2024";
  r.settlement_date = "01/08/2024";
  r.action = "ELECTRONIC FUNDS TRANSFER RECEIVED";
  r.amount = "500";
  r.cash_balance = "1500";
  return r;
}

TEST(NumberTexts, NotFiniteIsUnreadableInEveryReader) {
  using Field = std::string csv::TransactionRecord::*;
  const Field trade_fields[] = {&csv::TransactionRecord::price, &csv::TransactionRecord::quantity,
                                &csv::TransactionRecord::amount,
                                &csv::TransactionRecord::commission, &csv::TransactionRecord::fees};
  ASSERT_TRUE(csv::trade_from_record(history_row(), "Z1"));
  ASSERT_TRUE(csv::cash_flow_from_record(transfer_in_row(), "Z1"));

  for (const std::string_view t : kNotFinite) {
    SCOPED_TRACE(t);
    // Positions: an absent amount, and a quantity of 0.
    EXPECT_EQ(csv_import::parse_money_text(t), std::nullopt);
    EXPECT_EQ(csv_import::parse_percent_text(std::string(t) + "%"), std::nullopt);
    csv_import::PositionRecord position;
    position.symbol = "VTI";
    position.quantity = t;
    csv_import::PositionTotals totals;
    csv_import::accumulate_position(totals, position);
    EXPECT_EQ(totals.quantity, 0.0);

    // History: no trade without a quantity; any other field unknown, and
    // what the trade holds finite; no cash flow, and a balance that is no
    // number is still processing.
    for (const Field field : trade_fields) {
      csv::TransactionRecord row = history_row();
      row.*field = t;
      const auto trade = csv::trade_from_record(row, "Z1");
      if (field == &csv::TransactionRecord::quantity) {
        EXPECT_FALSE(trade);
        continue;
      }
      ASSERT_TRUE(trade);
      EXPECT_FALSE(trade->unread.empty());
      for (const double v : {trade->price, trade->amount, trade->commission, trade->fees}) {
        EXPECT_TRUE(std::isfinite(v));
      }
    }
    csv::TransactionRecord deposit = transfer_in_row();
    deposit.amount = t;
    EXPECT_FALSE(csv::cash_flow_from_record(deposit, "Z1"));
    EXPECT_EQ(csv::cash_flow_status(t), "processing");

    // Lookup and yields: absent.
    EXPECT_EQ(csv_import::parse_optional_number_field(t), std::nullopt);
    EXPECT_EQ(csv_import::parse_percent_value(std::string(t) + "%"), std::nullopt);
    EXPECT_EQ(csv_import::parse_money_value("$" + std::string(t)), std::nullopt);
  }
}

}  // namespace
