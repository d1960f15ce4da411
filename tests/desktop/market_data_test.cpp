/*
 * Sends batches of updates to the market data command and checks both its answer and the stored
 * rows. The fixture starts each test with one VTI row holding known values and an old time stamp,
 * so a changed or untouched column shows up when it is read back. Answers are compared as whole
 * JSON texts, which pins the counts and messages as well.
 */
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"

namespace zarn::testing {
namespace {

class MarketDataFields : public ::testing::Test {
 protected:
  MarketDataFields() {
    db_.seed(
        "INSERT INTO market_data (symbol, current_price, trailing_yield, yield_30_day_sec, "
        "trailing_pe, last_updated) VALUES ('VTI', 99, 1.1, 1.2, 20, '2000-01-01 00:00:00');");
  }
  // The updates go in as raw JSON, so a test can send malformed records too. A refused command
  // comes back as a quoted JSON string rather than an object.
  std::string update(const std::string& updates, const char* source = "Portfolio") {
    return db_
        .call("update_market_data_fields",
              R"({"updates":)" + updates + R"(,"source":")" + source + R"("})")
        .dump();
  }
  std::string vti(const char* column) {
    return db_.value(std::string("SELECT ") + column + " FROM market_data WHERE symbol = 'VTI'");
  }
  CatalogDatabases db_;
};

TEST_F(MarketDataFields, OnlyNamedColumnsChange) {
  // The spaces around the symbol are trimmed before the row is looked up, and a null yield counts
  // as not given, so 1.1 stays.
  EXPECT_EQ(update(R"([{"symbol":" VTI ","current_price":101.5,"trailing_yield":null}])"),
            R"({"total_updated":1,"successful":1,"failed":0,)"
            R"("message":"Successfully updated 1 market data records"})");
  EXPECT_EQ(vti("current_price"), "101.5");
  EXPECT_EQ(vti("trailing_yield"), "1.1");
  EXPECT_EQ(vti("yield_30_day_sec"), "1.2");
  EXPECT_EQ(vti("trailing_pe"), "20");
  EXPECT_NE(vti("last_updated"), "2000-01-01 00:00:00");

  // Only a symbol: the row's time stamp moves and nothing else; 0 is a value.
  db_.seed("UPDATE market_data SET last_updated = '2000-01-01 00:00:00';");
  // The second record gives its fields by position. Its 0 ends up in trailing_yield while the
  // price stays 101.5, so the order differs from that of the seeded columns.
  update(R"([{"symbol":"VTI"}, ["VTI", 0, null, null, null]])");
  EXPECT_NE(vti("last_updated"), "2000-01-01 00:00:00");
  EXPECT_EQ(vti("trailing_yield"), "0");
  EXPECT_EQ(vti("current_price"), "101.5");
}

TEST_F(MarketDataFields, MissingRowsAreCreatedUnknownSymbolsFail) {
  // BND, VTI and SCHD succeed; NOPE and the lower-case vti fail, which gives 3 and 2 out of 5. A
  // failed record does not stop those after it, and a symbol alone counts as a success.
  EXPECT_EQ(update(R"([{"symbol":"BND","trailing_pe":12},{"symbol":"NOPE","current_price":1},)"
                   R"({"symbol":"VTI","yield_30_day_sec":2},{"symbol":"vti","current_price":1},)"
                   R"({"symbol":"SCHD"}])"),
            R"({"total_updated":5,"successful":3,"failed":2,)"
            R"("message":"Updated 3 records, 2 failed"})");
  EXPECT_EQ(db_.value("SELECT trailing_pe FROM market_data WHERE symbol = 'BND'"), "12");
  EXPECT_EQ(db_.value("SELECT current_price FROM market_data WHERE symbol = 'BND'"), "NULL");
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM market_data WHERE symbol IN ('NOPE', 'vti')"), "0");
  EXPECT_EQ(update("[]"), R"({"total_updated":0,"successful":0,"failed":0,)"
                          R"("message":"Successfully updated 0 market data records"})");
}

TEST_F(MarketDataFields, RecordsAreDecodedStrictly) {
  EXPECT_EQ(update(R"([{"symbol":"VTI","current_price":"1"}])"),
            R"("invalid args `updates` for command `update_market_data_fields`: invalid type: )"
            R"(string \"1\", expected f64")");
  EXPECT_EQ(update(R"([{"current_price":1}])"),
            R"("invalid args `updates` for command `update_market_data_fields`: )"
            R"(missing field `symbol`")");
  // A positional record must have all five elements, even though null is accepted for the optional
  // ones. After all three refusals the price is still the seeded 99.
  EXPECT_EQ(update(R"([["VTI", 1, 2, 3]])"),
            R"("invalid args `updates` for command `update_market_data_fields`: invalid length )"
            R"(4, expected struct MarketDataUpdate with 5 elements")");
  EXPECT_EQ(vti("current_price"), "99");
}

}  // namespace
}  // namespace zarn::testing
