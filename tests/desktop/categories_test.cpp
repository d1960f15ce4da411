/*
 * Checks the category commands, which work on two places at once: the stored list in categories
 * and the free text in each symbol's category. Names are compared without regard to case or outer
 * blanks, and a name in use in either place counts as taken. The list command shows the stored
 * names only. Each test seeds both places by SQL, calls the commands through the real table and
 * reads the symbols back to see what moved.
 */
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"

namespace zarn::testing {
namespace {

class Categories : public ::testing::Test {
 protected:
  std::string call(const char* command, const std::string& args) {
    return db_.call(command, args).dump();
  }
  // Gives "NULL" for a symbol without a category and an empty text for a blank one, which the
  // reset test tells apart.
  std::string category(const char* symbol) {
    return db_.value(std::string("SELECT category FROM symbols WHERE symbol = '") + symbol + "'");
  }
  CatalogDatabases db_;
};

TEST_F(Categories, CreateRefusesNamesInUseWhateverTheirCaseOrBlanks) {
  // These names exist only on symbols, one of them with a real tab at its end, and still have to
  // block new categories.
  db_.seed(
      "UPDATE symbols SET category = 'bonds' WHERE symbol = 'VTI';"
      "UPDATE symbols SET category = 'Valeur\t' WHERE symbol = 'BND';");
  EXPECT_EQ(call("create_category", R"({"name":" Growth "})"), R"(["Growth"])");
  // Also fixes the order of the list: the accented letter sorts after the plain ones.
  EXPECT_EQ(call("create_category", R"({"name":"Émergents"})"), R"(["Growth","Émergents"])");
  const std::pair<const char*, const char*> refused[] = {
      {" Bonds ", "\"A category named 'Bonds' already exists.\""},
      {"GROWTH", "\"A category named 'GROWTH' already exists.\""},
      {"émergents", "\"A category named 'émergents' already exists.\""},
      {"valeur", "\"A category named 'valeur' already exists.\""},
      {" \t", "\"Category name cannot be empty.\""},
  };
  // The message repeats the name as typed, without its outer blanks. The accented pair shows that
  // case is ignored beyond plain ASCII letters.
  for (const auto& [name, expected] : refused) {
    EXPECT_EQ(call("create_category", nlohmann::json({{"name", name}}).dump()), expected) << name;
  }
  EXPECT_EQ(call("list_categories", "{}"), R"(["Growth","Émergents"])");
}

TEST_F(Categories, RenameMovesSymbolsAndTheStoredName) {
  // 'bonds ' and 'Bonds' are the same category and move together. 'Equity - Bonds' only contains
  // the word and must stay.
  db_.seed(
      "INSERT INTO categories (name) VALUES ('Bonds'), ('Cash');"
      "UPDATE symbols SET category = 'bonds ' WHERE symbol = 'VTI';"
      "UPDATE symbols SET category = 'Bonds' WHERE symbol = 'BND';"
      "UPDATE symbols SET category = 'Equity - Bonds' WHERE symbol = 'SCHD';");
  // The new name differs from the old one in case alone, so the only name it meets is its own, and
  // that is no clash.
  EXPECT_EQ(call("rename_category", R"({"oldCategory":"Bonds","newCategory":" BONDS "})"),
            R"(["BONDS","Cash"])");
  EXPECT_EQ(category("VTI"), "BONDS");
  EXPECT_EQ(category("BND"), "BONDS");
  EXPECT_EQ(category("SCHD"), "Equity - Bonds");

  EXPECT_EQ(call("rename_category", R"({"oldCategory":"BONDS","newCategory":"cash"})"),
            R"("A category named 'cash' already exists.")");
  EXPECT_EQ(call("rename_category", R"({"oldCategory":"BONDS","newCategory":"  "})"),
            R"("Category name cannot be empty.")");
  // A category that only symbols carry stays off the stored list.
  EXPECT_EQ(call("rename_category", R"({"oldCategory":"equity - bonds","newCategory":"Income"})"),
            R"(["BONDS","Cash"])");
  // The symbol moved although the name was never on the stored list.
  EXPECT_EQ(category("SCHD"), "Income");
}

TEST_F(Categories, DeleteOnlyUnusedNamesInEveryCase) {
  // Two spellings of Cash are stored, and the single delete of " CASH " below removes both.
  db_.seed(
      "INSERT INTO categories (name) VALUES ('Cash'), ('cash'), ('Used');"
      "UPDATE symbols SET category = 'Used' WHERE symbol IN ('VTI', 'BND');"
      "UPDATE symbols SET category = ' used' WHERE symbol = 'SCHD';");
  // The count takes in ' used' with its blank: two symbols plus one makes 3.
  EXPECT_EQ(call("delete_category", R"({"name":"Used"})"),
            R"("Cannot delete 'Used' — it still has 3 symbols. Move them first.")");
  // Leaves SCHD as the only user of the name, which brings out the singular in the message.
  db_.seed("UPDATE symbols SET category = NULL WHERE symbol IN ('VTI', 'BND');");
  EXPECT_EQ(call("delete_category", R"({"name":"used "})"),
            R"("Cannot delete 'used' — it still has 1 symbol. Move them first.")");
  EXPECT_EQ(call("delete_category", R"({"name":" CASH "})"), R"(["Used"])");
  // Both spellings went with the delete before, so nothing is left to find.
  EXPECT_EQ(call("delete_category", R"({"name":"Cash"})"), R"("Category 'Cash' not found.")");
  EXPECT_EQ(call("delete_category", R"({"name":""})"), R"("Category name cannot be empty.")");
}

TEST_F(Categories, SymbolCategoryAndReset) {
  db_.seed("INSERT INTO categories (name) VALUES ('Kept');");
  // Symbols are trimmed here but keep their case, so "vti" does not find VTI.
  EXPECT_EQ(call("update_symbol_category", R"({"symbol":" vti ","newCategory":"Growth"})"),
            R"("Symbol vti not found")");
  EXPECT_EQ(call("update_symbol_category", R"({"symbol":" VTI ","newCategory":" Growth "})"),
            R"("Updated VTI category to 'Growth'")");
  EXPECT_EQ(category("VTI"), "Growth");
  // A blank category is stored as an empty text, not as NULL.
  EXPECT_EQ(call("update_symbol_category", R"({"symbol":"BND","newCategory":" "})"),
            R"("Updated BND category to ''")");
  EXPECT_EQ(category("BND"), "");
  // Counts VTI with 'Growth' and BND with its empty text. SCHD never had a category and is not
  // counted, and a second reset finds none.
  EXPECT_EQ(call("reset_categories", "{}"),
            R"("Reset 2 symbol categories to NULL. Ready for re-enrichment.")");
  EXPECT_EQ(category("VTI"), "NULL");
  EXPECT_EQ(call("reset_categories", "{}"),
            R"("Reset 0 symbol categories to NULL. Ready for re-enrichment.")");
  // The reset clears symbols only; the stored names remain.
  EXPECT_EQ(call("list_categories", "{}"), R"(["Kept"])");
}

TEST_F(Categories, ListReadsTheSelectedDatabase) {
  // The two cases of b are separate rows, and the upper-case one sorts before "a", as in byte
  // order.
  db_.seed_demo("INSERT INTO categories (name) VALUES ('b'), ('B'), ('a');");
  EXPECT_EQ(call("list_categories", R"({"source":"Demo"})"), R"(["B","a","b"])");
  // A null source means the user database, whose list is still empty.
  EXPECT_EQ(call("list_categories", R"({"source":null})"), "[]");
}

}  // namespace
}  // namespace zarn::testing
