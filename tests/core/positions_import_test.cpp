/*
 * Tests the import of broker position exports from the bottom up: first the parsers of single
 * texts and rows, then the folding of rows into totals, then whole imports into a database. Every
 * import test builds its own Fixture, which writes three dated files and opens a seeded
 * connection, so no state passes between tests. Results are read back through helpers that turn a
 * table into text lines, which lets a test compare whole tables with a literal or with a dump
 * taken earlier.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zarn/core/csv_import/importer.hpp"
#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/testkit/dated_file.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/test_db.hpp"

namespace fs = std::filesystem;
using zarn::CoreError;
using zarn::csv_import::accumulate_position;
using zarn::csv_import::download_stamp;
using zarn::csv_import::import_holdings;
using zarn::csv_import::parse_money_text;
using zarn::csv_import::parse_percent_text;
using zarn::csv_import::PositionRecord;
using zarn::csv_import::PositionTotals;
using zarn::csv_import::realign_long_row;
using zarn::db::Connection;
using zarn::db::Row;
using zarn::testing::write_dated_file;

namespace {

// Twelve columns. Rows written under this header are measured against that count, so adding or
// dropping a column here changes which fixture rows are too long or too short.
constexpr const char* kHeader =
    "Account Number,Account Name,Symbol,Description,Quantity,Last Price,Last Price Change,"
    "Current Value,Total Gain/Loss Dollar,Total Gain/Loss Percent,Cost Basis Total,Type\n";

// Three exports of 2024-03-05 (UTC, though late evening west of it): the
// first with a byte-order mark, cash, a short pending row in lower case, a
// row cut short before its symbol, a value whose thousands
// separator is not quoted, a row with a field too many and a disclaimer tail;
// the second, of the same account and day but downloaded earlier, is
// replaced by the first and has an unreadable row; the third names "Symbol" twice, so every one of
// its rows is refused.
struct Fixture {
  // Must stay the first member: the paths below are built from it in declaration order, and it is
  // destroyed after the connection.
  zarn::testing::TempDir dir;
  fs::path a = dir / "Portfolio_Positions_A.csv";
  fs::path b = dir / "Portfolio_Positions_B.csv";
  fs::path c = dir / "Portfolio_Positions_C.csv";
  Connection conn = zarn::testing::program_db();

  Fixture() {
    // The BND row has 13 fields because $7,200.00 is unquoted, and it can be put back together;
    // the XOM row also has 13, but nothing in it can be rejoined, so it is refused. The closing
    // download line stamps this file 7:30 PM Eastern, later than the noon file time of the second
    // file, which has no such line.
    write_dated_file(a,
                     std::string("\xEF\xBB\xBF") + kHeader +
                         "Z1, Individual ,SPAXX**,HELD IN MONEY MARKET,,,,\"$1,250.40\",,,,Cash\n"
                         "Z1,Individual,VTI,VANGUARD TOTAL STOCK,10,$250.00,+$1.00,\"$2,500.00\","
                         "+$500.00,+25.00%,\"$2,000.00\",Cash\n"
                         "Z2,Roth IRA, VTI ,VANGUARD TOTAL STOCK MKT,5,$251.00,,\"$1,255.00\",,"
                         "+10.00%,\"$1,000.00\",Cash\n"
                         "Z1,Individual,pending activity,,,,,-$100.00\n"
                         "Z1,Individual,BND,VANGUARD BOND,100,$72.00,,$7,200.00,-$50.00,-0.69%,"
                         "\"$7,250.00\",Cash\n"
                         "Z1,Individual,XOM,EXXON MOBIL,10,$100.00,,$1000.00,,,,Cash,extra field\n"
                         "Z1,Individual,---,,,,,,,,,\n"
                         "Z1,,NOACCT,,,,,$5.00,,,,\n"
                         "Z1,Individual\n"
                         "\n"
                         "\"The data and information in this spreadsheet is provided to you solely "
                         "for your use.\"\n"
                         "\"Date downloaded 03/05/2024 7:30 PM ET\"\n",
                     "2024-03-05 23:30:00");
    write_dated_file(b,
                     std::string(kHeader) +
                         "Z1,Individual,VTI,VANGUARD TOTAL STOCK (2),2,$255.00,,$500.00,+$50.00,"
                         "+11.11%,$450.00,Cash\n"
                         "Z1,Individual,BAD\xFF,bad bytes,1,$1.00,,$1.00,,,$1.00,Cash\n",
                     "2024-03-05 12:00:00");
    write_dated_file(c,
                     "Account Name,Symbol,Symbol,Current Value\n"
                     "Individual,XYZ,XYZ,$10.00\n"
                     "Individual,ABC,ABC,$20.00\n",
                     "2024-03-01 12:00:00");
    // The description 'old' shows whether an import overwrites it, and the bond category whether
    // an import leaves it alone. Listing SPAXX** as cash-like is what puts it on the ballast side
    // of the snapshot.
    conn.execute_batch(R"sql(
      INSERT INTO symbols (symbol, description, category) VALUES
        ('SPAXX**', 'old', NULL), ('BND', 'old', 'Bond ETF');
      INSERT INTO cashlike_inclusions (symbol) VALUES ('SPAXX**');
    )sql");
  }

  std::vector<fs::path> all() const { return {a, b, c}; }
};

// The query passed in must name its single column "line" and do its own ordering. An empty table
// gives an empty string, since group_concat over no rows is null and coalesce replaces it.
std::string dump(Connection& conn, const std::string& sql) {
  return conn.query_row<std::string>(
      "SELECT coalesce(group_concat(line, '\n'), '') FROM (" + sql + ")", {},
      [](const Row& r) { return r.get_text(0); });
}

// Nullable columns are wrapped in coalesce because || with a null operand yields null, and
// group_concat would then drop the whole row silently. The percentage is rounded because it is a
// computed quotient.
std::string holdings(Connection& conn) {
  return dump(conn,
              "SELECT symbol || '|' || account_name || '|' || quantity || '|' || "
              "coalesce(cost_basis, 'null') || '|' || coalesce(current_value, 'null') || '|' || "
              "coalesce(last_price, 'null') || '|' || coalesce(total_gain_loss_dollars, 'null') || "
              "'|' || coalesce(round(total_gain_loss_percent, 6), 'null') AS line "
              "FROM holdings ORDER BY symbol, account_name");
}

std::string market_data(Connection& conn) {
  return dump(conn,
              "SELECT symbol || '|' || coalesce(current_price, 'null') || '|' || "
              "number_of_shares AS line FROM market_data ORDER BY symbol");
}

std::string snapshot_rows(Connection& conn) {
  return dump(conn,
              "SELECT ps.snapshot_date || '|' || symbol || '|' || hh.total_value || '|' || "
              "coalesce(gain_loss_dollar, 'null') || '|' || coalesce(gain_loss_percent, 'null') || "
              "'|' || quantity || '|' || "
              "coalesce(current_price, 'null') || '|' || coalesce(category, 'null') || '|' || "
              "account_positions || '|' || coalesce(cost_basis, 'null') || '|' || "
              "is_cost_basis_approximate AS line FROM holding_history hh "
              "JOIN portfolio_snapshots ps USING (snapshot_id) ORDER BY ps.snapshot_date, symbol");
}

// The snapshot id is part of the line, so a test can tell a snapshot updated in place from one
// deleted and added anew. Sums are rounded to hide floating-point noise.
std::string snapshots(Connection& conn) {
  return dump(conn,
              "SELECT snapshot_id || '|' || snapshot_date || '|' || round(total_value, 6) || '|' "
              "|| round(in_market_value, 6) || '|' || round(ballast_value, 6) || '|' || "
              "num_holdings AS line FROM portfolio_snapshots ORDER BY snapshot_date");
}

// Holdings must remain the first section: the test that imports the same files twice cuts the text
// at the first separator to compare them alone.
std::string everything(Connection& conn) {
  return holdings(conn) + "\n--\n" + market_data(conn) + "\n--\n" + snapshots(conn) + "\n--\n" +
         snapshot_rows(conn) + "\n--\n" +
         dump(conn, "SELECT symbol || '|' || description AS line FROM symbols ORDER BY symbol") +
         "\n--\n" + dump(conn, "SELECT key || '|' || value AS line FROM import_metadata");
}

std::string skipped(const zarn::csv::RowTally& rows) {
  std::string out;
  for (const auto& r : rows.listed()) {
    out += r.file + ":" + std::to_string(r.line) + ":" + r.row + ":" + r.reason + "\n";
  }
  return out;
}

std::string stored_import_date(Connection& conn) {
  return conn.query_row<std::string>(
      "SELECT value FROM import_metadata WHERE key = 'last_holdings_import_date'", {},
      [](const Row& r) { return r.get_text(0); });
}

}  // namespace

TEST(PositionsText, MoneyAndPercent) {
  struct Case {
    const char* text;
    std::optional<double> money;
    std::optional<double> percent;
  };
  // Parentheses mean a negative amount, so (1,850.00) is -1850, but a minus sign inside them is
  // refused. A dollar sign rules out a percentage and a percent sign rules out money, while a bare
  // number reads as both. Words such as inf and NaN, which common number parsers accept, must give
  // no value, or one cell would spoil a whole sum.
  const Case cases[] = {
      {"$1,234.56", 1234.56, std::nullopt},
      {" -$12.00 ", -12.0, std::nullopt},
      {"($5.00)", -5.0, std::nullopt},
      {"(1,850.00)", -1850.0, -1850.0},
      {" ( $24.15 ) ", -24.15, std::nullopt},
      {"(-5)", std::nullopt, std::nullopt},
      {"(5", std::nullopt, std::nullopt},
      {"(3.2%)", std::nullopt, -3.2},
      {"+12.5%", std::nullopt, 12.5},
      {"-3.2%", std::nullopt, -3.2},
      {"4.1 %", std::nullopt, 4.1},
      {"", std::nullopt, std::nullopt},
      {"$", std::nullopt, std::nullopt},
      {"--", std::nullopt, std::nullopt},
      {"1 000", 1000.0, 1000.0},
      {"inf", std::nullopt, std::nullopt},
      {"NaN%", std::nullopt, std::nullopt},
      {"1e3", 1000.0, 1000.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_money_text(c.text), c.money) << c.text;
    EXPECT_EQ(parse_percent_text(c.text), c.percent) << c.text;
  }
}

// A file's own download line: its date names the snapshot, its moment (the
// broker's Eastern time, daylight time in summer) orders two downloads of a day.
TEST(PositionsText, DownloadLines) {
  struct Case {
    const char* line;
    const char* date;
    const char* utc;  // "" when the line is no download line
  };
  // The date stays the one printed while the moment moves to UTC: 7:30 PM on 5 March is 00:30 on
  // the 6th, five hours on, and 7:30 p.m. in June is 23:30, four hours on. Without a time the
  // moment is midnight Eastern, hence 04:00 in June. A date that does not exist, such as 30
  // February, makes the line no download line at all.
  const Case cases[] = {
      {"Date downloaded Dec-17-2026 6:12 p.m ET", "2026-12-17", "2026-12-17T23:12:00+00:00"},
      {"Date downloaded 03/05/2024 7:30 PM ET", "2024-03-05", "2024-03-06T00:30:00+00:00"},
      {"Date downloaded Jun-28-2024 7:30 p.m ET", "2024-06-28", "2024-06-28T23:30:00+00:00"},
      {"Date downloaded 12/01/2026 12:05 a.m.", "2026-12-01", "2026-12-01T05:05:00+00:00"},
      {" date downloaded 06-26-2026", "2026-06-26", "2026-06-26T04:00:00+00:00"},
      {"Date downloaded Feb-30-2026 1:00 p.m ET", "", ""},
      {"Date downloaded soon", "", ""},
      {"Downloaded Dec-17-2026", "", ""},
      {"The data and information in this spreadsheet", "", ""},
  };
  for (const Case& c : cases) {
    const auto stamp = download_stamp(c.line);
    EXPECT_EQ(stamp ? stamp->date : "", c.date) << c.line;
    EXPECT_EQ(stamp ? zarn::text::rfc3339_utc(stamp->time) : "", c.utc) << c.line;
  }
}

// A row with more fields than its header of four columns: put back under its
// columns only where one reading is sure.
TEST(PositionsText, LongRowsRealignedOnlyWhenCertain) {
  using Fields = std::vector<std::string>;
  struct Case {
    Fields fields;
    std::optional<Fields> realigned;
  };
  // With seven fields for four columns, three commas too many must be explained: -$1, 234 and
  // 567.89 take up two of them and +$12 and 000 the third. In contrast 12, 345, 678 has one comma
  // too many, yet could be 12,345 and 678 or 12 and 345,678, so it is left unread.
  const Case cases[] = {
      {{"MSFT", "$7", "306.74", "Cash"}, std::nullopt},  // no more fields than the header
      {{"MSFT", "14", "$7", "306.74", "Cash"}, Fields{"MSFT", "14", "$7,306.74", "Cash"}},
      {{"X", "-$1", "234", "567.89", "+$12", "000", "Cash"},
       Fields{"X", "-$1,234,567.89", "+$12,000", "Cash"}},
      // The export's comma at the end of every row, with and without a cut.
      {{"VTI", "10", "$2500.00", "Cash", ""}, Fields{"VTI", "10", "$2500.00", "Cash"}},
      {{"VTI", "10", "$2", "500.00", "Cash", " "}, Fields{"VTI", "10", "$2,500.00", "Cash"}},
      // A comma in a text, or a cut that might be one of two: no sure reading.
      {{"FOO", " INC", "10", "$5.00", "Cash"}, std::nullopt},
      {{"A", "12", "345", "678", "Cash"}, std::nullopt},
      {{"A", "$1", "306.7%", "2", "Cash"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(realign_long_row(c.fields, 4), c.realigned) << ::testing::PrintToString(c.fields);
  }
}

TEST(PositionsFold, CashQuantityAndFirstValues) {
  // The gain in dollars is not filled in, so the totals further down must end without one.
  const auto row = [](const char* symbol, const char* quantity, const char* value, const char* cost,
                      const char* price, const char* percent) {
    PositionRecord r;
    r.symbol = symbol;
    r.quantity = quantity;
    r.current_value = value;
    r.cost_basis_total = cost;
    r.last_price = price;
    r.total_gain_loss_percent = percent;
    return r;
  };
  // For cash the value serves as the quantity and the price is held at 1: the first row has no
  // quantity and a price of $9, the second claims 7 units worth $10, and the result is 1250.40 +
  // 10 = 1260.4 units at 1.0.
  PositionTotals cash;
  accumulate_position(cash, row("SPAXX**", "", "$1,250.40", "", "$9", ""));
  accumulate_position(cash, row("**", "7", "$10", "", "", ""));
  EXPECT_DOUBLE_EQ(cash.quantity, 1260.4);
  EXPECT_EQ(cash.last_price, 1.0);
  EXPECT_DOUBLE_EQ(*cash.current_value, 1260.4);

  // A quantity reads with its separator; price and percent are taken from
  // the first row that has one; sums start with the first readable value.
  PositionTotals t;
  accumulate_position(t, row("X*", "1,000", "", "", "n/a", ""));
  EXPECT_EQ(t.quantity, 1000.0);
  EXPECT_FALSE(t.last_price);
  accumulate_position(t, row("X*", "3", "", "$10", "$2", "+5%"));
  accumulate_position(t, row("X*", "2", "", "$5", "$7", "9%"));
  EXPECT_EQ(t.quantity, 1005.0);
  EXPECT_EQ(t.last_price, 2.0);
  EXPECT_EQ(t.cost_basis, 15.0);
  EXPECT_EQ(t.gain_loss_percent, 5.0);
  // A column with no readable value in any row stays empty rather than becoming 0, which would
  // pass for a real amount.
  EXPECT_FALSE(t.current_value);
  EXPECT_FALSE(t.gain_loss_dollars);
}

TEST(PositionsImport, FoldsTheFileSetIntoHoldingsMarketDataAndSnapshot) {
  Fixture f;
  const auto summary = import_holdings(f.conn, f.all());

  // The "Pending Activity" line (-$100) is no holding, so it is not counted,
  // but the total is the account's, pending line included:
  // 7200 + 1250.4 + 2500 + 1255 - 100; B's VTI is replaced by A's, never added.
  EXPECT_EQ(summary.symbols, 3u);
  EXPECT_EQ(summary.holdings, 4u);
  EXPECT_DOUBLE_EQ(summary.total_value, 12105.4);
  // Every data row read or named; the separator and the tail are no data.
  EXPECT_EQ(summary.rows.read(), 5u);
  // Rows refused while reading come first, file by file, and replaced rows follow at the end. The
  // unreadable row of the second file is still named although that file's account is replaced.
  EXPECT_EQ(skipped(summary.rows),
            "Portfolio_Positions_A.csv:7:Individual, XOM:13 fields, but the header has 12\n"
            "Portfolio_Positions_A.csv:9:NOACCT:no account name\n"
            "Portfolio_Positions_A.csv:10:Individual:fewer fields than the header\n"
            "Portfolio_Positions_B.csv:3:Individual, BAD\xFF:invalid UTF-8 in field 3\n"
            "Portfolio_Positions_C.csv:2:Individual, XYZ:column Symbol named twice\n"
            "Portfolio_Positions_C.csv:3:Individual, ABC:column Symbol named twice\n"
            "Portfolio_Positions_B.csv:2:Individual, VTI, VANGUARD TOTAL STOCK (2):replaced by "
            "Portfolio_Positions_A.csv, a later download of 2024-03-05\n");
  // A file refused as a whole is named here as well as row by row above. It does not fail the
  // import as long as other files in the set yield positions.
  EXPECT_EQ(summary.files_skipped,
            std::vector<std::string>{"Portfolio_Positions_C.csv: column Symbol named twice"});
  // Fatal on purpose, because the lines below index the first element.
  ASSERT_EQ(summary.replaced.size(), 1u);
  EXPECT_EQ(summary.replaced[0].file, "Portfolio_Positions_B.csv");
  EXPECT_EQ(summary.replaced[0].account, "Individual");
  EXPECT_EQ(summary.replaced[0].date, "2024-03-05");
  EXPECT_EQ(summary.replaced[0].by, "Portfolio_Positions_A.csv");
  EXPECT_FALSE(summary.replaced[0].same_moment);

  // Gains are worked out from value and cost where both exist, not copied: the Roth IRA row gives
  // no dollar gain and claims +10.00%, but 1255 - 1000 = 255 and 255 / 1000 is 25.5%. Likewise -50
  // / 7250 gives -0.689655 where the file says -0.69%. Cash has no cost basis, so both gains stay
  // null.
  EXPECT_EQ(holdings(f.conn),
            "BND|Individual|100.0|7250.0|7200.0|72.0|-50.0|-0.689655\n"
            "Pending Activity|Individual|0.0|null|-100.0|null|null|null\n"
            "SPAXX**|Individual|1250.4|null|1250.4|1.0|null|null\n"
            "VTI|Individual|10.0|2000.0|2500.0|250.0|500.0|25.0\n"
            "VTI|Roth IRA|5.0|1000.0|1255.0|251.0|255.0|25.5");
  // One row per symbol across accounts: VTI has 10 + 5 = 15 shares, at the first price met, 250,
  // not the 251 of the second account.
  EXPECT_EQ(market_data(f.conn),
            "BND|72.0|100.0\n"
            "Pending Activity|null|0.0\n"
            "SPAXX**|1.0|1250.4\n"
            "VTI|250.0|15.0");
  // The file's description replaces the seeded one but the category survives. VTI keeps the first
  // wording met, neither the second account's nor that of the replaced file.
  EXPECT_EQ(dump(f.conn,
                 "SELECT symbol || '|' || description || '|' || coalesce(category, "
                 "'null') AS line FROM symbols ORDER BY symbol"),
            "BND|VANGUARD BOND|Bond ETF\n"
            "Pending Activity||null\n"
            "SPAXX**|HELD IN MONEY MARKET|null\n"
            "VTI|VANGUARD TOTAL STOCK|null");
  // Dated by the first file, in UTC; cash-like and bond holdings are ballast.
  EXPECT_EQ(stored_import_date(f.conn), "2024-03-05");
  // Ballast is 1250.4 + 7200 = 8450.4. The rest, 2500 + 1255 - 100 = 3655, counts as in the
  // market, so the pending amount falls on that side and the two parts add up to the total.
  EXPECT_EQ(snapshots(f.conn), "1|2024-03-05|12105.4|3655.0|8450.4|4");
  // Both VTI accounts share one row with 2 account positions: value 2500 + 1255 = 3755, cost 2000
  // + 1000 = 3000, gain 755.
  EXPECT_EQ(snapshot_rows(f.conn),
            "2024-03-05|BND|7200.0|-50.0|-0.69|100.0|72.0|Bond ETF|1|7250.0|0\n"
            "2024-03-05|Pending Activity|-100.0|null|null|0.0|null|null|1|null|0\n"
            "2024-03-05|SPAXX**|1250.4|0.0|0.0|1250.4|1.0|null|1|null|0\n"
            "2024-03-05|VTI|3755.0|755.0|10.0|15.0|250.0|null|2|3000.0|0");
}

TEST(PositionsImport, OlderFileSetOnlyAddsItsSnapshot) {
  Fixture f;
  import_holdings(f.conn, f.all());
  const std::string before_holdings = holdings(f.conn);
  const std::string before_market = market_data(f.conn);

  // Dated before the stored import date of 2024-03-05, which is what keeps it away from the
  // current holdings and prices.
  const fs::path old = f.dir / "old.csv";
  write_dated_file(old, std::string(kHeader) + "Z1,Individual,VXUS,INTL,3,$60,,$180,,,,Cash\n",
                   "2024-02-20 10:00:00");
  const auto summary = import_holdings(f.conn, std::vector{old});

  EXPECT_EQ(summary.symbols, 1u);
  EXPECT_EQ(summary.holdings, 1u);
  EXPECT_DOUBLE_EQ(summary.total_value, 180.0);
  EXPECT_EQ(holdings(f.conn), before_holdings);
  EXPECT_EQ(market_data(f.conn), before_market);
  EXPECT_EQ(stored_import_date(f.conn), "2024-03-05");
  // Ids follow the order of import and the lines follow the date, so the later import with id 2 is
  // listed first.
  EXPECT_EQ(snapshots(f.conn),
            "2|2024-02-20|180.0|180.0|0.0|1\n"
            "1|2024-03-05|12105.4|3655.0|8450.4|4");
  // A symbol not known before is still recorded, even when it comes from an older set.
  EXPECT_EQ(dump(f.conn, "SELECT description AS line FROM symbols WHERE symbol = 'VXUS'"), "INTL");
}

TEST(PositionsImport, SameFileTwiceReplacesItsSnapshotInPlace) {
  Fixture f;
  import_holdings(f.conn, f.all());
  const std::string first = everything(f.conn);
  // A symbol sold since must not linger in the date's snapshot.
  f.conn.execute("INSERT INTO symbols (symbol, description) VALUES ('GONE', '')");
  // Snapshot 1 is the one the first import created in the fresh database.
  f.conn.execute(
      "INSERT INTO holding_history (snapshot_id, symbol, total_value) "
      "VALUES (1, 'GONE', 3)");
  import_holdings(f.conn, f.all());

  const std::string second = everything(f.conn);
  // Only the holdings section with its four-character separator is compared, because GONE was
  // added to the symbols table between the two dumps.
  EXPECT_EQ(second.substr(0, second.find("\n--\n") + 4), first.substr(0, first.find("\n--\n") + 4));
  EXPECT_EQ(snapshots(f.conn), "1|2024-03-05|12105.4|3655.0|8450.4|4");
  EXPECT_EQ(snapshot_rows(f.conn).find("GONE"), std::string::npos);
  // Counted without the join, so rows left behind under a snapshot that no longer exists would
  // show up too.
  EXPECT_EQ(dump(f.conn, "SELECT count(*) AS line FROM holding_history"), "4");
}

// One export chosen under its own name and a copy's (and the same path twice)
// counts once; a file that differs, even only a little, is still folded in.
TEST(PositionsImport, IdenticalFilesOfOneSetAreReadOnce) {
  Fixture once;
  const auto expected = import_holdings(once.conn, std::vector{once.a, once.b});
  Fixture twice;
  const fs::path copy = twice.dir / "Portfolio_Positions_A (1).csv";
  fs::copy_file(twice.a, copy);
  // The same bytes arrive three times: by the original path, by the copy, and by the original path
  // again at the end.
  const auto summary = import_holdings(twice.conn, std::vector{twice.a, copy, twice.b, twice.a});

  EXPECT_DOUBLE_EQ(summary.total_value, expected.total_value);
  EXPECT_EQ(summary.holdings, expected.holdings);
  EXPECT_EQ(everything(twice.conn), everything(once.conn));

  Fixture near;
  const fs::path extra = near.dir / "Portfolio_Positions_A2.csv";
  // This file shares the day with the first one but holds another account, Z3. Replacement goes by
  // account and date, so its 72.00 is added to the total instead of ousting anything.
  write_dated_file(extra,
                   std::string(kHeader) + "Z3,Joint,BND,VANGUARD BOND,1,$72.00,,$72.00,,,,Cash\n",
                   "2024-03-05 12:00:00");
  EXPECT_DOUBLE_EQ(import_holdings(near.conn, std::vector{near.a, extra}).total_value,
                   12105.4 + 72.0);
}

TEST(PositionsImport, FailureInsideTheTransactionChangesNothing) {
  Fixture f;
  // Starting from an earlier import gives the tables content that a partial write would visibly
  // alter.
  import_holdings(f.conn, std::vector{f.b});
  const std::string before = everything(f.conn);

  // The second file has no SPAXX**, so the trigger is met only by the larger set imported next,
  // whose snapshot includes that symbol.
  f.conn.execute_batch(R"sql(
    CREATE TRIGGER forced_failure BEFORE INSERT ON holding_history WHEN NEW.symbol = 'SPAXX**'
    BEGIN SELECT RAISE(ABORT, 'forced failure'); END;
  )sql");
  try {
    import_holdings(f.conn, f.all());
    ADD_FAILURE() << "import succeeded";
  } catch (const CoreError& e) {
    EXPECT_EQ(e.kind(), CoreError::Kind::Database);
    EXPECT_STREQ(e.what(), "database error: forced failure");
  }
  // The dump below runs on this same connection and would see uncommitted writes, so equal text
  // means they were rolled back, not merely left pending.
  EXPECT_FALSE(f.conn.in_transaction());
  EXPECT_EQ(everything(f.conn), before);
}

TEST(PositionsImport, FileSetsWithoutRowsAndUnreadableFiles) {
  Fixture f;
  const fs::path empty_rows = f.dir / "short.csv";
  // Three rows, each unusable for a different reason: too few fields, no account name, no symbol.
  write_dated_file(
      empty_rows,
      std::string(kHeader) + "Z1,Individual\nZ1,,VTI,x,1,,,,,,,\nZ1,Individual,,x,1,,,,,,,\n",
      "2024-03-01 00:00:00");
  const fs::path missing = f.dir / "missing.csv";
  const fs::path bad_header = f.dir / "bad_header.csv";
  // The byte C3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so the third header
  // field is invalid.
  write_dated_file(bad_header, "Account Name,Symbol,\xC3\x28\n", "2024-03-01 00:00:00");
  const fs::path history = f.dir / "History_for_Account_Z1.csv";
  write_dated_file(history, "Run Date,Action,Symbol,Amount\n01/05/2024,YOU BOUGHT,VTI,-10\n",
                   "2024-03-01 00:00:00");
  const fs::path other = f.dir / "notes.csv";
  write_dated_file(other, "Ticker,Name\nVTI,Total\n", "2024-03-01 00:00:00");

  struct Case {
    std::vector<fs::path> paths;
    std::string error;
  };
  const std::string none = "no positions read from the chosen files: ";
  // Files that can be read but yield no positions are listed together with their reasons, joined
  // by semicolons. A missing file or an unreadable header instead fails the whole set, whether the
  // good file comes before or after it.
  const Case cases[] = {
      {{}, "no csv files found in directory"},
      {{empty_rows}, none + "short.csv: none of its rows could be read (3 skipped)"},
      {{f.c}, none + "Portfolio_Positions_C.csv: column Symbol named twice"},
      {{history, other},
       none + "History_for_Account_Z1.csv: a transaction history, to be imported under Import "
              "Transaction History; notes.csv: no columns Account Name and Symbol"},
      {{f.a, missing}, "i/o error: No such file or directory (os error 2)"},
      {{bad_header, f.a},
       "csv parse error: bad_header.csv: line 1, byte 0: invalid UTF-8 in header field 3"},
  };
  for (const Case& c : cases) {
    try {
      import_holdings(f.conn, c.paths);
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const CoreError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
  }
  // All cases ran on one connection, two of them with a good file in the set, so anything kept
  // from a failed import would show here. The two symbols are the ones the fixture seeded.
  EXPECT_EQ(dump(f.conn, "SELECT count(*) AS line FROM portfolio_snapshots"), "0");
  EXPECT_EQ(dump(f.conn, "SELECT count(*) AS line FROM symbols"), "2");
}
