/*
 * These tests drive the account alias and account summary commands by name, with JSON argument
 * text, against a CatalogDatabases object made new in each test. Answers are compared as dumped
 * JSON, so field order and error wording are pinned along with the values. Rows are seeded with
 * plain SQL where a test needs known timestamps or trade counts, and db.value reads the table
 * directly where a command's answer alone would not show what happened.
 */
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"

namespace zarn::testing {
namespace {

TEST(AccountAliases, SetReplaceDeleteAndList) {
  CatalogDatabases db;
  // The dump makes a refusal readable beside a success: null prints as null, while an error text
  // prints as a JSON string with its own quotes.
  const auto call = [&](const char* command, const std::string& args) {
    return db.call(command, args).dump();
  };
  // The padded id is stored trimmed: the later call with plain Z123 updates this row instead of
  // adding a third. The unknown key other is ignored.
  EXPECT_EQ(call("set_account_alias",
                 R"({"input":{"account_id":" Z123 ","display_name":" Roth ","other":1}})"),
            "null");
  // An array fills the fields by position, id first and name second.
  EXPECT_EQ(call("set_account_alias", R"({"input":["X999","Brokerage"]})"), "null");
  // Fixed marker stamps let the next call show that a replacement keeps created_at and renews
  // updated_at, without depending on the clock.
  db.seed("UPDATE account_aliases SET created_at = 'c0', updated_at = 'u0';");
  EXPECT_EQ(call("set_account_alias", R"({"input":{"account_id":"Z123","display_name":"IRA"}})"),
            "null");
  const auto aliases = db.call("list_account_aliases", "{}");
  ASSERT_EQ(aliases.size(), 2u);
  EXPECT_EQ(aliases[0].dump(),
            R"({"account_id":"X999","display_name":"Brokerage","created_at":"c0",)"
            R"("updated_at":"u0"})");
  EXPECT_EQ(aliases[1]["display_name"], "IRA");
  EXPECT_EQ(aliases[1]["created_at"], "c0");
  EXPECT_NE(aliases[1]["updated_at"], "u0");

  // The sent id of a delete is used as sent; a blank name deletes by the trimmed id.
  EXPECT_EQ(call("delete_account_alias", R"({"accountId":" X999"})"), "null");
  // Both rows remain because the leading space kept the delete from matching X999.
  EXPECT_EQ(db.value("SELECT COUNT(*) FROM account_aliases"), "2");
  EXPECT_EQ(call("set_account_alias", R"({"input":{"account_id":" X999","display_name":" "}})"),
            "null");
  EXPECT_EQ(call("delete_account_alias", R"({"accountId":"Z123"})"), "null");
  EXPECT_EQ(call("list_account_aliases", "{}"), "[]");

  EXPECT_EQ(call("set_account_alias",
                 R"({"input":{"account_id":"  ","display_name":"x"},"source":"Demo"})"),
            R"("account_id required")");
  EXPECT_EQ(call("set_account_alias", R"({"input":{"account_id":"A1"}})"),
            R"("invalid args `input` for command `set_account_alias`: )"
            R"(missing field `display_name`")");
  EXPECT_EQ(call("set_account_alias", R"({"input":{"account_id":"A1","display_name":5}})"),
            R"("invalid args `input` for command `set_account_alias`: )"
            R"(invalid type: integer `5`, expected a string")");
}

TEST(AccountAliases, AccountIdSummary) {
  CatalogDatabases db;
  EXPECT_EQ(db.call("list_account_id_summary", "{}").dump(), "[]");
  std::string sql =
      "INSERT INTO transactions (order_date, settlement_date, symbol, action_type, quantity, "
      "price, amount, account_id) VALUES ";
  const auto add = [&](const std::string& date, const std::string& symbol, const std::string& id,
                       int n) {
    for (int i = 0; i < n; ++i) {
      // Quantities run from 1 to n, so rows of one call differ. Each tuple ends in a comma.
      sql += "('" + date + "','" + date + "','" + symbol + "','BUY'," + std::to_string(i + 1) +
             ",1,1,'" + id + "'),";
    }
  };
  // Account 4567 gets 1+6+5+4+3+2 = 21 trades over six symbols. F has the fewest and falls off the
  // list of five.
  add("2024-01-02", "F", "4567", 1);
  add("2024-01-03", "A", "4567", 6);
  add("2024-01-03", "B", "4567", 5);
  add("2024-01-03", "C", "4567", 4);
  add("2024-01-03", "D", "4567", 3);
  add("2024-01-03", "E", "4567", 2);
  // Equal counts: the later name first.
  add("2024-02-01", "M", "7890", 2);
  add("2024-02-01", "O", "7890", 2);
  add("2024-02-01", "N", "7890", 2);
  add("2024-03-01", "VTI", "Z0001", 1);
  // History and 123 carry the latest dates, yet neither may appear in the summary.
  add("2025-01-01", "VTI", "History", 1);
  add("2025-01-01", "VTI", "123", 1);
  // Turns the comma after the last tuple into the end of the statement.
  sql.back() = ';';
  db.seed(sql);
  // An account of the positions without a history is listed after them by the
  // name its holdings carry, its largest holdings first; one the history names
  // is listed once.
  db.seed(
      "INSERT INTO symbols (symbol, description) VALUES ('Pending Activity', 'Pending');"
      "INSERT INTO holdings (symbol, account_name, quantity, current_value) VALUES "
      "('VTI', 'Joint WROS', 1, 500), ('BND', 'Joint WROS', 1, 900), "
      "('Pending Activity', 'Joint WROS', 0, -5), ('VTI', 'Z0001', 1, 1);");
  // Accounts with trades come newest first. Joint WROS lists BND (900) before VTI (500) and leaves
  // out Pending Activity.
  EXPECT_EQ(db.call("list_account_id_summary", R"({"source":"Portfolio"})").dump(),
            R"([{"account_id":"Z0001","txn_count":1,"most_recent_date":"2024-03-01",)"
            R"("top_symbols":["VTI"]},{"account_id":"7890","txn_count":6,)"
            R"("most_recent_date":"2024-02-01","top_symbols":["O","N","M"]},)"
            R"({"account_id":"4567","txn_count":21,)"
            R"("most_recent_date":"2024-01-03","top_symbols":["A","B","C","D","E"]},)"
            R"({"account_id":"Joint WROS","txn_count":0,"most_recent_date":null,)"
            R"("top_symbols":["BND","VTI"]}])");
}

}  // namespace
}  // namespace zarn::testing
