/*
 * Checks the passes that write imported yields and lookup rows into the symbols and market_data
 * tables. Each fixture test gets its own database with symbols in different states, runs a pass
 * over a list of records and compares the counters it returns and the columns it stored. Yields
 * and market data fill columns that hold no number and leave stored numbers alone, while
 * categories are replaced.
 */
#include "zarn/core/enrichment/enricher.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

#include "zarn/core/enrichment/normalizer.hpp"
#include "zarn/core/error.hpp"
#include "zarn/testkit/test_db.hpp"

namespace zarn::enrichment {
namespace {

using csv_import::LookupRecord;
using csv_import::YieldsRecord;
using Strings = std::vector<std::string>;

TEST(NormalizeSymbol, CandidateForms) {
  // The first form is the trimmed text in its own letter case. A symbol with dots also gets a form
  // without them; the four- and five-letter ones here also get a dot before the last letter, as
  // "BRKB" gives "BRK.B". "SPY" with three letters and "VOO1" with a final digit gain nothing, and
  // "ÄÖÜß" shows that characters are counted, not bytes.
  const std::pair<const char*, Strings> cases[] = {
      {"BRK.B", {"BRK.B", "BRKB"}},
      {"BRKB", {"BRKB", "BRK.B"}},
      {"FXAIX", {"FXAIX", "FXAI.X"}},
      {" brkb ", {"brkb", "brk.b"}},
      {"SPY", {"SPY"}},
      {"VOO1", {"VOO1"}},
      {"A.B.C", {"A.B.C", "ABC"}},
      {".", {".", ""}},
      {"ÄÖÜß", {"ÄÖÜß", "ÄÖÜ.ß"}},
      {"", {""}},
  };
  for (const auto& [symbol, expected] : cases) {
    EXPECT_EQ(normalize_symbol(symbol), expected) << symbol;
  }
}

// Five known symbols: BRKB has a market row with no numbers, VTI one with a text in the price
// column, BND one with both yields, and NEW and AAA have none. The old last_updated of BRKB and
// VTI lets a test see whether a pass touched the row. conn_ is created before the constructor's
// body runs, so the tables are there for the inserts.
class Enricher : public ::testing::Test {
 protected:
  Enricher() {
    for (const char* s : {"BRKB", "VTI", "BND", "NEW", "AAA"}) {
      conn_.execute("INSERT INTO symbols (symbol, description) VALUES (?1, ?1)", {s});
    }
    conn_.execute_batch(
        "UPDATE symbols SET category = 'Growth' WHERE symbol = 'BRKB';"
        "INSERT INTO market_data (symbol, last_updated) VALUES ('BRKB', '2000-01-01 00:00:00');"
        "INSERT INTO market_data (symbol, yield_30_day_sec, current_price, trailing_pe, "
        "last_updated) VALUES ('VTI', 3.1, 'stale', 10, '2000-01-01 00:00:00');"
        "INSERT INTO market_data (symbol, trailing_yield, yield_30_day_sec) "
        "VALUES ('BND', 4, 4.2);");
  }

  // The column name is joined into the SQL because a bound parameter can stand for a value but not
  // for a name. A NULL comes back as no value.
  std::optional<double> number(const char* column, const char* symbol) {
    return conn_.query_row<std::optional<double>>(
        std::string("SELECT ") + column + " FROM market_data WHERE symbol = ?1", {symbol},
        [](const db::Row& r) { return r.get_opt_double(0); });
  }
  std::string text(const std::string& sql) {
    return conn_.query_row<std::string>(sql, {}, [](const db::Row& r) { return r.get_text(0); });
  }
  std::int64_t count(const std::string& sql) {
    return conn_.query_row<std::int64_t>(sql, {}, [](const db::Row& r) { return r.get_i64(0); });
  }

  db::Connection conn_ = testing::program_db();
};

// The first number is the 12-month yield, stored as trailing_yield; the second is the 30-day SEC
// yield.
YieldsRecord yields(const char* symbol, std::optional<double> twelve_month,
                    std::optional<double> sec) {
  YieldsRecord r;
  r.symbol = symbol;
  r.yield_30_day_sec = sec;
  r.yield_12_month = twelve_month;
  return r;
}

TEST_F(Enricher, YieldsFillEmptyColumnsThroughCandidateForms) {
  const std::vector<YieldsRecord> rows = {
      yields("BRK.B", 1.5, 2.5),                  // BRK.B is unknown; BRKB's empty row is filled
      yields("VTI", 4.0, 9.9),                    // only the empty trailing yield is filled
      yields("BND", 1.0, 1.0),                    // both stored: nothing to fill
      yields("NEW", 2.0, std::nullopt),           // known symbol without a row: inserted
      yields("ZZZZ", 1.0, 1.0),                   // unknown in every form
      yields("AAA", std::nullopt, std::nullopt),  // nothing to write
  };
  const EnrichmentResult r = apply_yields(conn_, rows);
  EXPECT_EQ(r.categories_updated, 0);
  EXPECT_EQ(r.market_data_inserted, 1);
  EXPECT_EQ(r.market_data_updated, 2);
  EXPECT_EQ(r.skipped, 3);

  EXPECT_EQ(number("trailing_yield", "BRKB"), 1.5);
  EXPECT_EQ(number("yield_30_day_sec", "BRKB"), 2.5);
  EXPECT_EQ(number("trailing_yield", "VTI"), 4.0);
  EXPECT_EQ(number("yield_30_day_sec", "VTI"), 3.1);
  EXPECT_EQ(number("trailing_yield", "BND"), 4.0);
  EXPECT_EQ(number("trailing_yield", "NEW"), 2.0);
  EXPECT_EQ(number("yield_30_day_sec", "NEW"), std::nullopt);
  EXPECT_NE(text("SELECT last_updated FROM market_data WHERE symbol = 'VTI'"),
            "2000-01-01 00:00:00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM market_data WHERE symbol IN ('BRK.B', 'ZZZZ', 'AAA')"), 0);

  // A second pass finds everything stored.
  const EnrichmentResult again = apply_yields(conn_, rows);
  EXPECT_EQ(again.market_data_inserted + again.market_data_updated, 0);
  // NEW still has no 30-day yield, but its record brings none, so it is skipped like the others.
  EXPECT_EQ(again.skipped, 6);
}

LookupRecord lookup(const char* symbol, std::optional<std::string> category,
                    std::optional<double> price = std::nullopt,
                    std::optional<double> yield = std::nullopt,
                    std::optional<double> pe = std::nullopt,
                    std::optional<double> shares = std::nullopt) {
  LookupRecord r;
  r.symbol = symbol;
  r.category = std::move(category);
  r.number_of_shares = shares;
  r.pe_ttm = pe;
  r.yield_ttm = yield;
  r.current_price = price;
  return r;
}

TEST_F(Enricher, LookupReplacesCategoriesAndFillsMarketData) {
  const std::vector<LookupRecord> rows = {
      lookup("BRK.B", "Tech", 5.0),  // category via BRKB; market data only for BRK.B itself
      lookup("VTI", "nan", 101.0, std::nullopt, 20.0, std::nan("")),
      lookup("AAA", " Bonds ", std::nullopt, 2.0),
      lookup("ZZZ", "Other"),
  };
  const EnrichmentResult categories = apply_categories(conn_, rows);
  EXPECT_EQ(categories.categories_updated, 2);
  // VTI is skipped because "nan" counts as no category, ZZZ because the symbol is unknown.
  EXPECT_EQ(categories.skipped, 2);
  EXPECT_EQ(categories.market_data_inserted + categories.market_data_updated, 0);
  EXPECT_EQ(text("SELECT category FROM symbols WHERE symbol = 'BRKB'"), "Tech");
  EXPECT_EQ(text("SELECT category FROM symbols WHERE symbol = 'AAA'"), "Bonds");
  EXPECT_EQ(count("SELECT COUNT(*) FROM symbols WHERE symbol = 'VTI' AND category IS NULL"), 1);

  const EnrichmentResult market = apply_market_data(conn_, rows);
  EXPECT_EQ(market.market_data_inserted, 1);
  EXPECT_EQ(market.market_data_updated, 1);
  // Rows that write no market data, here BRK.B and ZZZ, are not counted as skipped by this pass.
  EXPECT_EQ(market.categories_updated + market.skipped, 0);
  EXPECT_EQ(number("current_price", "BRKB"), std::nullopt);
  EXPECT_EQ(number("current_price", "VTI"), 101.0);  // stored text counts as empty
  EXPECT_EQ(number("trailing_pe", "VTI"), 10.0);     // a stored number is kept
  EXPECT_EQ(number("number_of_shares", "VTI"), std::nullopt);
  EXPECT_EQ(number("trailing_yield", "AAA"), 2.0);
}

TEST_F(Enricher, NotANumberShareCountStillCountsAsAnUpdate) {
  const std::vector<LookupRecord> rows = {
      lookup("BRKB", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nan(""))};
  // SQLite stores NaN as NULL, so the column stays empty even though the row is written, counted
  // and given a new time.
  EXPECT_EQ(apply_market_data(conn_, rows).market_data_updated, 1);
  EXPECT_EQ(number("number_of_shares", "BRKB"), std::nullopt);
  EXPECT_NE(text("SELECT last_updated FROM market_data WHERE symbol = 'BRKB'"),
            "2000-01-01 00:00:00");
}

TEST_F(Enricher, OtherDatabaseFailuresStopThePass) {
  conn_.execute_batch("PRAGMA query_only = ON;");
  // NEW is a known symbol without a market row, so the pass has to try an insert, which the
  // read-only mode refuses.
  const std::vector<YieldsRecord> rows = {yields("NEW", 1.0, 1.0)};
  try {
    apply_yields(conn_, rows);
    ADD_FAILURE() << "no error";
  } catch (const CoreError& e) {
    EXPECT_EQ(e.kind(), CoreError::Kind::Database);
    EXPECT_EQ(std::string(e.what()), "database error: attempt to write a readonly database");
  }
  // The connection is still read-only; an empty list succeeds because it writes nothing.
  EXPECT_EQ(apply_yields(conn_, {}).skipped, 0);
}

}  // namespace
}  // namespace zarn::enrichment
