/*
 * Checks that the file readers treat number texts alike. One test gives them texts that name no
 * finite number, which have to be refused or noted and not slip into a total or a trade. The other
 * builds a table of column readers, each putting a text into one column of a sound row and
 * returning what was read, and runs a list of number forms through each of them. What a column has
 * to return depends on its kind: plain, money or percent. Positions, lookup and yields go through
 * files in a temporary directory, while history rows are built in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zarn/core/csv_import/cash_activity.hpp"
#include "zarn/core/csv_import/lookup.hpp"
#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/csv_import/transaction_parser.hpp"
#include "zarn/core/csv_import/yields.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

namespace csv = zarn::csv;
namespace csv_import = zarn::csv_import;

// Texts that name no finite number, each with the letter case a file might use.
constexpr std::string_view kNotFinite[] = {"nan", "-NaN", "inf", "Infinity", "1e400", "-1e400"};

// A row that makes a trade: it has a symbol, a price and a quantity, and commission and fees are
// left empty. Tests change one field at a time, so the rest must stay readable.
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

// A row that makes a cash flow: no symbol, an action that names a transfer, and a cash balance
// that reads as a number.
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
  // Both rows have to work unchanged; otherwise a missing result further down could come from the
  // row and not from the text put into it.
  ASSERT_TRUE(csv::trade_from_record(history_row(), "Z1"));
  ASSERT_TRUE(csv::cash_flow_from_record(transfer_in_row(), "Z1"));

  // 1e400 is well formed but beyond the largest double, about 1.8e308, so it has to be refused
  // like the texts that spell out infinity.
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
      // Without a quantity there is no trade at all, so there is nothing further to check for this
      // field.
      if (field == &csv::TransactionRecord::quantity) {
        EXPECT_FALSE(trade);
        continue;
      }
      ASSERT_TRUE(trade);
      // unread is what shows that a field did not read: the number itself is finite and looks like
      // any other.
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
    EXPECT_EQ(zarn::text::parse_plain_text(t), std::nullopt);
    EXPECT_EQ(zarn::text::parse_percent_text(std::string(t) + "%"), std::nullopt);
    EXPECT_EQ(zarn::text::parse_money_text("$" + std::string(t)), std::nullopt);
  }
}

// Every number column of every file, read the way its file is read: the
// text put into one column of an otherwise sound row, and what came of it.
struct ColumnReader {
  const char* name;
  // Picks which of a form's expected values applies to this column.
  zarn::text::NumberForm form;
  // Gives no value when the column did not read the text.
  std::function<std::optional<double>(const std::string&)> read;
};

// The number forms contain commas, and "2,337.151" without quotes would be split into two fields.
std::string in_quotes(std::string_view t) {
  return "\"" + std::string(t) + "\"";
}

std::filesystem::path written(const zarn::testing::TempDir& dir, const std::string& content) {
  // Counts up over all calls, so that each call writes a file of its own and does not replace an
  // earlier one.
  static int n = 0;
  const auto path = dir.path() / ("file" + std::to_string(++n) + ".csv");
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// The returned readers that write files keep a reference to dir and use it when they are called,
// so the directory has to outlive them. The column index and the member pointers are copied into
// the readers, since those parameters are gone by then.
std::vector<ColumnReader> every_number_column(const zarn::testing::TempDir& dir) {
  using zarn::text::NumberForm;
  // A positions row with `t` in column `at` of Quantity, Current Value, Cost
  // Basis Total, Total Gain/Loss Percent; a field that does not read is noted
  // or leaves the row out, and reads as absent here.
  const auto positions = [&dir](std::size_t at) {
    return [&dir, at](const std::string& t) -> std::optional<double> {
      std::string fields[] = {"\"10\"", "\"$100.00\"", "\"$90.00\"", "\"11.1%\""};
      fields[at] = in_quotes(t);
      const auto file = csv_import::read_positions_file(
          written(dir,
                  "Account Number,Account Name,Symbol,Description,Quantity,Current Value,"
                  "Cost Basis Total,Total Gain/Loss Percent\nZ1,Individual,VTI,Total Market," +
                      fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3] + "\n"));
      // Totals alone cannot show a refused text, since a quantity that does not read adds up as 0;
      // the row count and the tally's notes tell the two apart.
      if (file.rows.size() != 1 || !file.tally.noted().empty()) return std::nullopt;
      csv_import::PositionTotals totals;
      csv_import::accumulate_position(totals, file.rows.front());
      // The order has to match that of fields above, because the same index picks the column
      // written and the total read. With one row, the totals are that row's own values.
      const std::optional<double> read[] = {totals.quantity, totals.current_value,
                                            totals.cost_basis, totals.gain_loss_percent};
      return read[at];
    };
  };
  const auto trade = [](std::string csv::TransactionRecord::* field,
                        double csv::ParsedTransaction::* read) {
    return [=](const std::string& t) -> std::optional<double> {
      csv::TransactionRecord row = history_row();
      row.*field = t;
      const auto parsed = csv::trade_from_record(row, "Z1");
      // An unread field still leaves a finite number in the trade, so the list is checked before
      // the value is returned.
      if (!parsed || !parsed->unread.empty()) return std::nullopt;
      return (*parsed).*read;
    };
  };
  const auto lookup = [&dir](std::size_t at) {
    return [&dir, at](const std::string& t) -> std::optional<double> {
      std::string fields[] = {"100", "12", "1.5%", "$20.00"};
      fields[at] = in_quotes(t);
      const auto records = csv_import::load_lookup_csv(
          written(dir,
                  "Symbol,Description,Category,number_of_shares,PE(TTM),Yield (TTM),"
                  "current_price\nVTI,Total Market,Equity," +
                      fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3] + "\n")
              .string());
      const std::optional<double> read[] = {records.at(0).number_of_shares, records.at(0).pe_ttm,
                                            records.at(0).yield_ttm, records.at(0).current_price};
      return read[at];
    };
  };
  return {
      {"positions quantity", NumberForm::Plain, positions(0)},
      {"positions value", NumberForm::Money, positions(1)},
      {"positions cost", NumberForm::Money, positions(2)},
      {"positions gain percent", NumberForm::Percent, positions(3)},
      {"history quantity", NumberForm::Plain,
       trade(&csv::TransactionRecord::quantity, &csv::ParsedTransaction::quantity)},
      {"history price", NumberForm::Money,
       trade(&csv::TransactionRecord::price, &csv::ParsedTransaction::price)},
      {"history amount", NumberForm::Money,
       trade(&csv::TransactionRecord::amount, &csv::ParsedTransaction::amount)},
      {"history commission", NumberForm::Money,
       trade(&csv::TransactionRecord::commission, &csv::ParsedTransaction::commission)},
      {"history cash amount", NumberForm::Money,
       [](const std::string& t) -> std::optional<double> {
         csv::TransactionRecord row = transfer_in_row();
         row.amount = t;
         const auto flow = csv::cash_flow_from_record(row, "Z1");
         return flow ? std::optional(flow->amount) : std::nullopt;
       }},
      {"lookup shares", NumberForm::Plain, lookup(0)},
      {"lookup ratio", NumberForm::Plain, lookup(1)},
      {"lookup yield", NumberForm::Percent, lookup(2)},
      {"lookup price", NumberForm::Money, lookup(3)},
      {"yields 30-day", NumberForm::Percent,
       [&dir](const std::string& t) -> std::optional<double> {
         const auto records = csv_import::load_yields_csv(
             written(dir, "Symbol,Description,30-day SEC yield,12-month yield\nVTI,Total Market," +
                              in_quotes(t) + ",1.2%\n")
                 .string());
         // at() throws if the row was lost, where [] on an empty vector would be undefined.
         return records.at(0).yield_30_day_sec;
       }},
  };
}

// Each form of a number as a broker, a spreadsheet's re-save or our own page
// writes it; the expected value per kind of column, absent where that kind
// must not read it.
TEST(NumberTexts, EveryFormReadsAlikeInEveryColumnOfEveryFile) {
  struct Form {
    const char* text;
    std::optional<double> plain, money, percent;
  };
  const std::nullopt_t none = std::nullopt;
  // A bare number reads in each kind of column; "$" limits it to money and "%" to percent. Groups
  // are three digits joined by one kind of separator, so "1,5", "1,234,56" and "1,234 567" are
  // refused, as is "(-5)", which is negative twice. A percent keeps its scale: "-9.09%" is -9.09.
  const Form forms[] = {
      {"2,337.151", 2337.151, 2337.151, 2337.151},
      {"12 000.00", 12000.0, 12000.0, 12000.0},
      {"12\u00A0000.00", 12000.0, 12000.0, 12000.0},
      {"1\u202F234\u202F567", 1234567.0, 1234567.0, 1234567.0},
      {"(1,850.00)", -1850.0, -1850.0, -1850.0},
      {"\u2212216.92", -216.92, -216.92, -216.92},
      {"+49,517.50", 49517.5, 49517.5, 49517.5},
      {" 4050 ", 4050.0, 4050.0, 4050.0},
      {"$4,050.00", none, 4050.0, none},
      {"-$12.00", none, -12.0, none},
      {"$-12.00", none, -12.0, none},
      {"\u2212$1,234.56", none, -1234.56, none},
      {"($24.15)", none, -24.15, none},
      {"+$5.00", none, 5.0, none},
      {"-9.09%", none, none, -9.09},
      {"(3.2 %)", none, none, -3.2},
      {"1,5", none, none, none},
      {"1234,567", none, none, none},
      {"1,234,56", none, none, none},
      {"1,234 567", none, none, none},
      {"12.000,00", none, none, none},
      {"(-5)", none, none, none},
      {"--5", none, none, none},
      {"$", none, none, none},
  };
  const zarn::testing::TempDir dir;
  for (const ColumnReader& column : every_number_column(dir)) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(column.name) + " reading \"" + form.text + "\"");
      const std::optional<double> expected =
          column.form == zarn::text::NumberForm::Plain   ? form.plain
          : column.form == zarn::text::NumberForm::Money ? form.money
                                                         : form.percent;
      const std::optional<double> read = column.read(form.text);
      // Compares presence before value, since reading through an empty optional is undefined. A
      // mismatch ends the test at the first column and form that differ.
      ASSERT_EQ(read.has_value(), expected.has_value());
      if (expected) {
        EXPECT_NEAR(*read, *expected, 1e-9);
      }
    }
  }
}

}  // namespace
