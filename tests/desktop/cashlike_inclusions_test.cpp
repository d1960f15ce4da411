/*
 * Checks the user's list of symbols that count as cash-like, and how that list and the words in a
 * symbol's category together decide which holdings are reported. Commands go through
 * CatalogDatabases::call, which returns a rejection as a JSON string, so answers and refusals are
 * compared in the same way. The first test builds up and takes apart one list step by step, so its
 * checks depend on their order.
 */
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"

namespace zarn::testing {
namespace {

TEST(CashlikeInclusions, TypedSymbolsAreTrimmedAndUpperCased) {
  CatalogDatabases db;
  const auto call = [&](const char* command, const char* args) {
    return db.call(command, args).dump();
  };
  EXPECT_EQ(call("add_cashlike_inclusion", R"({"symbol":"  schd\t"})"), R"(["SCHD"])");
  // Marks the stored row, so that the next add can be seen to leave it alone: replacing the row
  // would lose the text.
  db.seed("UPDATE cashlike_inclusions SET created_at = 'first';");
  EXPECT_EQ(call("add_cashlike_inclusion", R"({"symbol":"SCHD"})"), R"(["SCHD"])");
  EXPECT_EQ(db.value("SELECT created_at FROM cashlike_inclusions"), "first");
  // The answer is the whole list sorted by symbol, not in the order of adding.
  EXPECT_EQ(call("add_cashlike_inclusion", R"({"symbol":"bnd"})"), R"(["BND","SCHD"])");

  for (const auto& [args, refusal] : std::vector<std::pair<const char*, const char*>>{
           {R"({"symbol":"nope"})", "NOPE is not among the symbols of your portfolio"},
           {R"({"symbol":"  "})", "An empty symbol is not among the symbols of your portfolio"},
       }) {
    // The outer quotes belong to the JSON string in which the refusal comes back.
    EXPECT_EQ(call("add_cashlike_inclusion", args),
              "\"" + std::string(refusal) +
                  ", so it cannot count as cash-like. Import a positions file that holds it, "
                  "then add it again.\"");
  }
  EXPECT_EQ(call("list_cashlike_inclusions", "{}"), R"(["BND","SCHD"])");
  // VTI is a known symbol but not on the list. Removing it changes nothing and is no error.
  EXPECT_EQ(call("remove_cashlike_inclusion", R"({"symbol":"vti"})"), R"(["BND","SCHD"])");
  EXPECT_EQ(call("remove_cashlike_inclusion", R"({"symbol":" bnd "})"), R"(["SCHD"])");

  // A mark goes with its symbol.
  db.seed("DELETE FROM symbols WHERE symbol = 'SCHD';");
  EXPECT_EQ(call("list_cashlike_inclusions", "{}"), "[]");

  // Demo and user lists are separate: the user's is empty by now, and only the demo one holds MMF.
  db.seed_demo(
      "INSERT INTO symbols (symbol, description) VALUES ('MMF', 'Money');"
      "INSERT INTO cashlike_inclusions (symbol) VALUES ('MMF');");
  EXPECT_EQ(call("list_cashlike_inclusions", R"({"source":"Demo"})"), R"(["MMF"])");
}

TEST(CashlikeInclusions, HoldingsSayWhyTheyAreCashLike) {
  CatalogDatabases db;
  // Covers the ways in and out. VTI counts through the list alone, BND and MMF through their
  // category alone, TBIL through both. EQ has neither, SCHD is listed but not held, and OLD is
  // held with quantity 0, so these three are missing from the answer.
  db.seed(
      "INSERT INTO symbols (symbol, description, category) VALUES "
      "('MMF', 'Money', 'money market'), ('TBIL', 'Bills', 'Treasury Bills'), "
      "('EQ', 'Equity', 'ETF - U.S. Equity'), ('OLD', 'Sold', 'Cash');"
      "UPDATE symbols SET category = 'Bond Fund - Fixed Income' WHERE symbol = 'BND';"
      "UPDATE symbols SET category = 'Stock - U.S. Equity' WHERE symbol IN ('VTI', 'SCHD');"
      "INSERT INTO holdings (symbol, account_name, quantity, current_value) VALUES "
      "('VTI', 'Main', 1, 600), ('BND', 'Main', 1, 500), ('MMF', 'Main', 1, 400), "
      "('TBIL', 'Main', 1, 300), ('EQ', 'Main', 1, 200), ('OLD', 'Main', 0, 0);"
      // SCHD is on the list but not held; OLD is held no more.
      "INSERT INTO cashlike_inclusions (symbol) VALUES ('VTI'), ('TBIL'), ('SCHD'), ('OLD');");
  // By value; the category's words in any case, or the user's list, or both.
  EXPECT_EQ(db.call("list_cashlike_holdings", "{}").dump(),
            R"([{"symbol":"VTI","keyword_match":false,"user_included":true},)"
            R"({"symbol":"BND","keyword_match":true,"user_included":false},)"
            R"({"symbol":"MMF","keyword_match":true,"user_included":false},)"
            R"({"symbol":"TBIL","keyword_match":true,"user_included":true}])");
  // The demo database has no holdings, and the user's must not show through.
  EXPECT_EQ(db.call("list_cashlike_holdings", R"({"source":"Demo"})").dump(), "[]");
}

}  // namespace
}  // namespace zarn::testing
