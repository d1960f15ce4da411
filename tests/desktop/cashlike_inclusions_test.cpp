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
  db.seed("UPDATE cashlike_inclusions SET created_at = 'first';");
  EXPECT_EQ(call("add_cashlike_inclusion", R"({"symbol":"SCHD"})"), R"(["SCHD"])");
  EXPECT_EQ(db.value("SELECT created_at FROM cashlike_inclusions"), "first");
  EXPECT_EQ(call("add_cashlike_inclusion", R"({"symbol":"bnd"})"), R"(["BND","SCHD"])");

  EXPECT_EQ(call("add_cashlike_inclusion", R"({"symbol":"nope"})"),
            R"("database error: FOREIGN KEY constraint failed")");
  EXPECT_EQ(call("remove_cashlike_inclusion", R"({"symbol":"vti"})"), R"(["BND","SCHD"])");
  EXPECT_EQ(call("remove_cashlike_inclusion", R"({"symbol":" bnd "})"), R"(["SCHD"])");

  // A mark goes with its symbol.
  db.seed("DELETE FROM symbols WHERE symbol = 'SCHD';");
  EXPECT_EQ(call("list_cashlike_inclusions", "{}"), "[]");

  db.seed_demo(
      "INSERT INTO symbols (symbol, description) VALUES ('MMF', 'Money');"
      "INSERT INTO cashlike_inclusions (symbol) VALUES ('MMF');");
  EXPECT_EQ(call("list_cashlike_inclusions", R"({"source":"Demo"})"), R"(["MMF"])");
}

}  // namespace
}  // namespace zarn::testing
