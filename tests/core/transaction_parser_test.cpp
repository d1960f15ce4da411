/*
 * Checks the reading of a broker's history export, from the file name and header down to single
 * trades. read_history_records finds the header, hands each usable row to a callback as trimmed
 * text and returns what it learned of the layout; trade_from_record turns such a row into a trade
 * or a reason for refusing it; parse_history_files does both for files on disk. Most tests are
 * tables of inputs with the exact result or message, so a change of wording shows up here too.
 */
#include "zarn/core/csv_import/transaction_parser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "zarn/core/csv_import/transaction_parser_files.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace csv = zarn::csv;

namespace {

// Folds the id and the error into one text, so a single table can hold accepted and refused names.
std::string account_or_error(const std::string& path) {
  try {
    return csv::account_id_from_filename(path);
  } catch (const zarn::CoreError& e) {
    return std::string("error: ") + e.what();
  }
}

// The message quotes the stem, the name without its last extension, so a copy suffix or an inner
// dot still appears in it.
std::string pattern_error(std::string_view stem) {
  return "error: i/o error: Filename '" + std::string(stem) +
         "' does not match expected pattern 'History_for_Account_<id>.csv'";
}

// The record is copied because the callback receives it by reference. The returned layout is
// dropped; tests that need it call the reader themselves.
std::vector<csv::TransactionRecord> records(std::string_view text) {
  std::vector<csv::TransactionRecord> out;
  csv::read_history_records(text, [&](const csv::TransactionRecord& r) { out.push_back(r); });
  return out;
}

// Thirteen columns. A row under this header needs thirteen fields as well, since one with fewer or
// more is skipped.
constexpr std::string_view kHeader =
    "Run Date,Action,Symbol,Description,Type,Price ($),Quantity,Commission ($),Fees ($),"
    "Accrued Interest ($),Amount ($),Cash Balance ($),Settlement Date\n";

// One trade row of the full layout; the fields named are replaced.
csv::TransactionRecord trade_row() {
  // Price and amount agree, 10 * 150.25 = 1502.5, and the amount is negative because a purchase
  // pays out. That lets the tests blank one of them and expect it to be derived from the other.
  csv::TransactionRecord r;
  r.run_date = "01/05/2024";
  r.action = "YOU BOUGHT";
  r.symbol = "AAPL";
  r.description = "APPLE INC";
  r.type = "Cash";
  r.price = "150.25";
  r.quantity = "10";
  r.amount = "-1502.5";
  r.settlement_date = "01/08/2024";
  return r;
}

}  // namespace

TEST(AccountIdFromFilename, CopySuffixesBadIdsAndMessages) {
  // The id is what follows the last underscore, or the whole stem if there is none. Blanks around
  // it and one copy suffix with digits, such as " (12)", are dropped; what remains must be plain
  // ASCII letters and digits. A path without a file name, or a name that is not valid UTF-8, gets
  // a message of its own.
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/tmp/History_for_Account_Z12345678.csv", "Z12345678"},
      {"History_for_Account_Z12345678 (1).csv", "Z12345678"},
      {"dir/History_for_Account_Z12345678 (12)  .csv", "Z12345678"},
      {"History_for_Account_ Z1234.csv", "Z1234"},
      {"12345678.csv", "12345678"},
      {"Positions_Q1_A42.csv", "A42"},
      {"History_for_Account_X9.backup.csv", pattern_error("History_for_Account_X9.backup")},
      {"History_for_Account_Z123 (2) (3).csv", pattern_error("History_for_Account_Z123 (2) (3)")},
      {"History_for_Account_Z123 ().csv", pattern_error("History_for_Account_Z123 ()")},
      {"History_for_Account_Z123 (a).csv", pattern_error("History_for_Account_Z123 (a)")},
      {"History_for_Account_.csv", pattern_error("History_for_Account_")},
      {"History_for_Account_Z12-34.csv", pattern_error("History_for_Account_Z12-34")},
      {"History_for_Account_Zürich.csv", pattern_error("History_for_Account_Zürich")},
      {".csv", pattern_error(".csv")},
      {"", "error: i/o error: Invalid filename format"},
      {"/", "error: i/o error: Invalid filename format"},
      {"some/..", "error: i/o error: Invalid filename format"},
      {"History_for_Account_\xff.csv", "error: i/o error: Invalid filename format"},
  };
  for (const auto& c : cases) EXPECT_EQ(account_or_error(c.path), c.expected) << c.path;
}

TEST(ParseUsDate, ConvertsAndNamesTheFailingPart) {
  // The text must split into three parts at one kind of separator, so a mix of dash and slash
  // fails on its format. A part that is no number is named as month or day; 4294967296 is one past
  // the 32-bit range and must fail rather than wrap to 0. A year in two digits means 20yy, so 99
  // is 2099. Blanks are trimmed at the ends but not inside.
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"01/05/2024", "2024-01-05"},
      {"1/5/2024", "2024-01-05"},
      {"  1/5/2024 ", "2024-01-05"},
      {"+1/5/2024", "2024-01-05"},
      {"2/29/2024", "2024-02-29"},
      {"12/31/2026", "2026-12-31"},
      // Dashes, and years in two digits, as other exports write them.
      {"06-26-2026", "2026-06-26"},
      {"3/1/26", "2026-03-01"},
      {"12/31/99", "2099-12-31"},
      {"1-5-00", "2000-01-05"},
      {"06-26/2026", "i/o error: Invalid date format"},
      {"2/29/25", "i/o error: Invalid date"},
      {"1/5/024", "i/o error: Invalid date"},
      // Days no calendar holds, and years that would not read back.
      {"2/29/2026", "i/o error: Invalid date"},
      {"2/30/2026", "i/o error: Invalid date"},
      {"2/29/1900", "i/o error: Invalid date"},
      {"4/31/2026", "i/o error: Invalid date"},
      {"13/1/2026", "i/o error: Invalid date"},
      {"0/5/2026", "i/o error: Invalid date"},
      {"1/0/2026", "i/o error: Invalid date"},
      {"13/45/2024", "i/o error: Invalid date"},
      {"1/5/", "i/o error: Invalid date"},
      {"1/5/ 2024", "i/o error: Invalid date"},
      {"2024-01-05", "i/o error: Invalid date"},
      {"", "i/o error: Invalid date format"},
      {"1/5/2024/1", "i/o error: Invalid date format"},
      {"Jan/5/2024", "i/o error: Invalid month"},
      {" 1 /5/2024", "i/o error: Invalid month"},
      {"4294967296/5/2024", "i/o error: Invalid month"},
      {"1/-5/2024", "i/o error: Invalid day"},
      {"1//2024", "i/o error: Invalid day"},
      // Only the years a date argument takes: a stored date is one.
      {"1/1/1900", "1900-01-01"},
      {"12/31/2100", "2100-12-31"},
      {"12/31/1899", "i/o error: Invalid year"},
      {"01/01/0001", "i/o error: Invalid year"},
      {"12/31/9999", "i/o error: Invalid year"},
  };
  for (const auto& c : cases) {
    const auto result = csv::parse_us_date(c.input);
    // The message is compared where there is no date, so a case failing for the wrong reason is
    // caught.
    EXPECT_EQ(result ? *result : std::string(result.error().what()), c.expected) << c.input;
  }
}

TEST(HistoryRecords, HeaderByNameTrimmedFieldsAndSkippedRows) {
  // The header follows a byte order mark and blank lines, its columns are in another order, and
  // one is unknown. Two rows survive: the others have too few fields, or a byte that is not valid
  // UTF-8, which drops the row even though it sits in the ignored column.
  const auto rows = records(
      "\xEF\xBB\xBF"
      "\n\n Symbol ,Extra, Quantity,Run Date\n"
      " aapl , x ,10,1/5/2024\n"
      "short,row\n"
      "MSFT,\xff,5,1/6/2024\n"
      "\"The data and information in this spreadsheet, as provided\"\n"
      "\"IBM\",\"a,b\",\" 3 \",1/7/2024\n");
  ASSERT_EQ(rows.size(), 2u);
  // The reader leaves the case alone; trade_from_record is what makes symbols upper case.
  EXPECT_EQ(rows[0].symbol, "aapl");
  EXPECT_EQ(rows[0].quantity, "10");
  EXPECT_EQ(rows[0].run_date, "1/5/2024");
  // A column the file lacks reads as empty text.
  EXPECT_EQ(rows[0].price, "");
  EXPECT_EQ(rows[1].symbol, "IBM");
  // Blanks inside quotes are trimmed too.
  EXPECT_EQ(rows[1].quantity, "3");

  // A known header twice leaves every row undecodable; without a "Run Date"
  // there is no header, and no row is ever read by position.
  EXPECT_TRUE(records("Run Date,Symbol,Quantity,Symbol\n1/5/2024,A,1,B\n").empty());
  EXPECT_TRUE(records("\xff,b,c\n1/5/2024,BUY,AAPL\n").empty());
}

// The broker's notes below the rows are no rows: neither read nor skipped.
TEST(HistoryRecords, NotesBelowTheRowsAreNoRows) {
  std::size_t read = 0;
  // The notes contain commas, quotes and trailing separators, so they can look like short rows.
  // The MSFT line, with four fields of thirteen, is the one that must be counted as skipped.
  const csv::HistoryLayout layout = csv::read_history_records(
      std::string(kHeader) +
          "01/05/2024,YOU BOUGHT,AAPL,APPLE,Cash,10,1,,,,-10,,01/08/2024\n"
          "The data and information in this spreadsheet is provided to you solely for your use, "
          "and is not for distribution, it is provided for informational purposes only\n"
          ",\"Brokerage services are provided by the broker, member of the exchange\",,\n"
          "\"Date downloaded 01/25/2024 7:30 PM ET\",\n"
          // A row cut short that starts with its date is a row, and named.
          "01/06/2024,YOU BOUGHT,MSFT,MICROSOFT\n",
      [&](const csv::TransactionRecord&) { ++read; });
  EXPECT_EQ(read, 1u);
  ASSERT_EQ(layout.rows.skipped(), 1u);
  EXPECT_EQ(layout.rows.listed()[0].reason, "fewer fields than the header");
}

TEST(HistoryRecords, HeaderFoundByItsNamesAsTheBrokerSpellsThem) {
  // The cash-management layout: bare commas and a title before the header,
  // names in other case, "Security Description", no " ($)" on some columns.
  const std::string_view cash_management =
      ",,,,,,,,\n,,,,,,,,\nBrokerage Account History\n\n"
      " run date ,ACTION,Symbol,Security Description,Security Type,Quantity,Price,Amount ($),"
      "Cash Balance,Settlement Date\n"
      "01/05/2024,DIRECT DEPOSIT PAYROLL,,PAYROLL,Cash,,,500,1500,01/05/2024\n"
      "01/06/2024,YOU BOUGHT,AAPL,APPLE INC,Cash,2,150.5,-301,1199,01/08/2024,extra\n"
      "\"Date downloaded 01/25/2024\"\n";
  std::vector<csv::TransactionRecord> rows;
  // The header has ten columns. The payroll row fills all ten, counting its empty fields; the
  // purchase has eleven and is skipped instead of being read with its last field ignored.
  const csv::HistoryLayout layout = csv::read_history_records(
      cash_management, [&](const csv::TransactionRecord& r) { rows.push_back(r); });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].description, "PAYROLL");
  EXPECT_EQ(rows[0].type, "Cash");
  EXPECT_EQ(rows[0].amount, "500");
  EXPECT_EQ(rows[0].cash_balance, "1500");
  EXPECT_EQ(layout.rows.skipped(), 1u);  // the purchase with a field too many
  EXPECT_FALSE(layout.header_problem);
  EXPECT_FALSE(layout.names_accounts);
  EXPECT_EQ(layout.missing_columns, "");

  struct Case {
    std::string_view text;
    std::string problem;
    std::string missing;
  };
  // A problem means the header cannot be used, and then no missing columns are listed. Missing
  // columns leave the header usable and are named with each spelling accepted. Two spellings of
  // one column, Amount and "Amount ($)", count as the same column named twice.
  const Case cases[] = {
      {"Run Date,Account,Account Number,Action,Symbol,Quantity,Price,Amount,Settlement Date\n", "",
       ""},
      {"Run Date,Action,Symbol,Price ($),Quantity,Settlement Date\n", "",
       "no column Amount or Amount ($)"},
      {"Run Date,Symbol\n", "",
       "no columns Action, Quantity, Price or Price ($), Amount or Amount ($) and Settlement Date"},
      {"Run Date,Amount,Amount ($)\n", "column Amount named twice", ""},
      {"Account Name,Symbol,Quantity\n",
       "a positions export, to be imported under Import Latest CSVs", ""},
      {"Date,Action\n", "no column Run Date", ""},
  };
  for (const Case& c : cases) {
    // The callback does nothing, as these texts end after the header and the layout alone is
    // checked.
    const csv::HistoryLayout l = csv::read_history_records(c.text, [](const auto&) {});
    EXPECT_EQ(l.header_problem.value_or(""), c.problem) << c.text;
    EXPECT_EQ(l.missing_columns, c.missing) << c.text;
  }
}

TEST(TradeFromRecord, ValuesAndSkipRules) {
  auto buy = csv::trade_from_record(trade_row(), "Z1");
  ASSERT_TRUE(buy);
  EXPECT_EQ(buy->order_date, "2024-01-05");
  EXPECT_EQ(buy->settlement_date, "2024-01-08");
  EXPECT_EQ(buy->action_type, "BUY");
  EXPECT_EQ(buy->account_id, "Z1");
  EXPECT_EQ(buy->price, 150.25);
  EXPECT_EQ(buy->amount, -1502.5);
  // The commission and fees are empty in the row, which reads as 0.
  EXPECT_EQ(buy->commission, 0.0);
  EXPECT_EQ(buy->fees, 0.0);

  auto sale = trade_row();
  // The sign of the quantity makes this a sale, although the action still says bought.
  sale.quantity = "-10";
  sale.symbol = "brk.b";
  const auto sell = csv::trade_from_record(sale, "Z1");
  ASSERT_TRUE(sell);
  EXPECT_EQ(sell->action_type, "SELL");
  EXPECT_EQ(sell->quantity, -10.0);
  EXPECT_EQ(sell->symbol, "BRK.B");

  // A trade stands on its dates, quantity, and price or amount.
  const struct {
    // A pointer to a member lets one loop replace a single field of an otherwise good row, so a
    // refusal can only come from that field. "1,00" is refused because the comma does not group
    // thousands. A settlement date that cannot be read refuses the trade, while an empty one,
    // further down, does not.
    std::string csv::TransactionRecord::* field;
    std::string value;
  } skipped[] = {
      {&csv::TransactionRecord::symbol, ""},
      {&csv::TransactionRecord::quantity, ""},
      {&csv::TransactionRecord::quantity, "0"},
      {&csv::TransactionRecord::quantity, "0.0"},
      {&csv::TransactionRecord::quantity, "NaN"},
      {&csv::TransactionRecord::quantity, "1,00"},
      {&csv::TransactionRecord::run_date, "2024-01-05"},
      {&csv::TransactionRecord::run_date, "02/30/2026"},
      {&csv::TransactionRecord::settlement_date, "soon"},
      {&csv::TransactionRecord::settlement_date, "12/31/9999"},
  };
  for (const auto& c : skipped) {
    auto row = trade_row();
    row.*c.field = c.value;
    EXPECT_FALSE(csv::trade_from_record(row, "Z1")) << c.value;
  }
  auto ancient = trade_row();
  ancient.run_date = "01/01/0001";
  EXPECT_EQ(csv::trade_from_record(ancient, "Z1").error(),
            "the date '01/01/0001' is outside the years 1900 to 2100");
  // A sale written with an unsigned quantity is a sale, and says so.
  auto unsigned_sale = trade_row();
  // The action names a sale but the quantity is positive. The quantity is stored as -10, the
  // amount stays as written, and the note in unread tells of the change.
  unsigned_sale.action = "YOU SOLD APPLE INC (AAPL) (Cash)";
  unsigned_sale.amount = "1502.5";
  const auto sold = csv::trade_from_record(unsigned_sale, "Z1");
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->action_type, "SELL");
  EXPECT_EQ(sold->quantity, -10.0);
  EXPECT_EQ(sold->amount, 1502.5);
  EXPECT_EQ(sold->unread, "a sale written with the quantity 10, stored as a sale of -10");
  // With no price and an unreadable amount there is nothing left to derive either from, so the row
  // is refused.
  auto neither = trade_row();
  neither.price = "";
  neither.amount = "n/a";
  EXPECT_EQ(csv::trade_from_record(neither, "Z1").error(), "the value 'n/a' is not a number");
  auto reinvested = trade_row();
  reinvested.action = "REINVESTMENT APPLE INC";
  reinvested.settlement_date = "";
  EXPECT_EQ(csv::trade_from_record(reinvested, "Z1").error(),
            "a reinvestment of a dividend, which is not read as a trade");

  // Any other field reads as the file writes money, or as unknown, and the
  // trade says which it could not read.
  const struct {
    // An empty settlement date takes the run date. Parentheses mean a negative amount, and a "$"
    // is dropped without touching the sign, so 1502.50 stays positive on a purchase. An unreadable
    // amount is rebuilt from the price, -(10 * 150.25), and a missing or unreadable price from the
    // amount, 1502.5 / 10. An empty amount, though, is 0 and is not rebuilt. A note is left for
    // unreadable text, not for an empty field.
    std::string csv::TransactionRecord::* field;
    std::string value;
    std::string settled;
    double price, amount, commission;
    std::string unread;
  } kept[] = {
      {&csv::TransactionRecord::settlement_date, "", "2024-01-05", 150.25, -1502.5, 0, ""},
      {&csv::TransactionRecord::amount, "(1,502.50)", "2024-01-08", 150.25, -1502.5, 0, ""},
      {&csv::TransactionRecord::amount, "$1502.50", "2024-01-08", 150.25, 1502.5, 0, ""},
      {&csv::TransactionRecord::amount, "", "2024-01-08", 150.25, 0, 0, ""},
      {&csv::TransactionRecord::amount, "abc", "2024-01-08", 150.25, -1502.5, 0,
       "the amount 'abc' is not a number, read from the price"},
      {&csv::TransactionRecord::price, "", "2024-01-08", 150.25, -1502.5, 0, ""},
      {&csv::TransactionRecord::price, "--", "2024-01-08", 150.25, -1502.5, 0,
       "the price '--' is not a number, read from the amount"},
      {&csv::TransactionRecord::commission, "$4.95", "2024-01-08", 150.25, -1502.5, 4.95, ""},
      {&csv::TransactionRecord::commission, "n/a", "2024-01-08", 150.25, -1502.5, 0,
       "the commission 'n/a' is not a number, read as 0"},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(c.value);
    // Starts from a fresh row each time, so one case cannot affect the next.
    auto row = trade_row();
    row.*c.field = c.value;
    const auto trade = csv::trade_from_record(row, "Z1");
    ASSERT_TRUE(trade) << trade.error();
    EXPECT_EQ(trade->settlement_date, c.settled);
    EXPECT_DOUBLE_EQ(trade->price, c.price);
    EXPECT_DOUBLE_EQ(trade->amount, c.amount);
    EXPECT_DOUBLE_EQ(trade->commission, c.commission);
    EXPECT_EQ(trade->unread, c.unread);
  }
}

TEST(ParseHistoryFiles, FirstFailingFileFailsTheCall) {
  zarn::testing::TempDir dir;
  const auto good = dir / "History_for_Account_A1.csv";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the parser opens it.
  std::ofstream(good) << kHeader
                      << "01/05/2024,YOU BOUGHT,AAPL,APPLE,Cash,10,1,,,,-10,,01/08/2024\n";
  // The second file does not exist and the third has a name without a valid id. The error must be
  // the second one's, and the good first file does not save the call.
  const std::vector<std::filesystem::path> paths{good, dir / "History_for_Account_B2.csv",
                                                 dir / "bad-name.csv"};
  try {
    csv::parse_history_files(paths);
    FAIL();
  } catch (const zarn::CoreError& e) {
    EXPECT_STREQ(e.what(), "i/o error: No such file or directory (os error 2)");
  }
  // The good file alone now succeeds. Its header has no account column, so the account comes from
  // the file name.
  const auto files = csv::parse_history_files(std::span(paths).first(1));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].accounts, std::vector<std::string>{"A1"});
  EXPECT_EQ(files[0].trades.size(), 1u);
  // No paths is no error, just an empty result.
  EXPECT_TRUE(csv::parse_history_files({}).empty());
}

// A history of dividends only is read, though it holds nothing to store.
TEST(ParseHistoryFiles, AHistoryOfDividendsOnlyIsRead) {
  zarn::testing::TempDir dir;
  const auto path = dir / "History_for_Account_A1.csv";
  std::ofstream(path) << kHeader
                      << "06/14/2024,DIVIDEND RECEIVED VTI,VTI,VANGUARD,Cash,,,,,,8.20,10,\n"
                         "07/01/2024,INTEREST EARNED,,CORE,Cash,,,,,,0.41,10.41,\n";
  const auto files = csv::parse_history_files(std::vector<std::filesystem::path>{path});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_FALSE(files[0].unread);
  // Both rows count as read although neither becomes a trade, and their amounts are summed: 8.20 +
  // 0.41 = 8.61.
  EXPECT_EQ(files[0].rows.read(), 2u);
  EXPECT_DOUBLE_EQ(files[0].rows.money_kept(), 8.61);
}

TEST(ParseHistoryFiles, ListsHoldWhatIsKeptNotWhatIsRead) {
  zarn::testing::TempDir dir;
  const auto path = dir / "History_for_Account_A1.csv";
  // The 200000 blank lines catch a list sized by the lines of the file.
  std::ofstream(path) << kHeader << std::string(200000, '\n')
                      << "01/05/2024,YOU BOUGHT,AAPL,APPLE,Cash,10,1,,,,-10,,01/08/2024\n";
  const auto files = csv::parse_history_files(std::vector<std::filesystem::path>{path});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].trades.size(), 1u);
  // Capacity shows what was reserved, which the size of 1 would hide: it must stay close to the
  // single trade kept.
  EXPECT_LT(files[0].trades.capacity(), 16u);
}
