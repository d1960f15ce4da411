/*
 * Calls the sleeve, benchmark and backup commands by name with JSON payloads, as a client of the
 * command table would, and checks answers and decoding errors. The first test is one long sequence
 * in which later calls rely on the sleeves, order and prices left by earlier ones. The second
 * shows that an oversized list is refused before anything changes.
 */
#include <gtest/gtest.h>

#include "error_of.hpp"
#include "table_caller.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

using namespace zarn::host;
using dispatch::Json;
using zarn::testing::error_of;

namespace {

// The fake chart service has to exist before the caller that points at it.
struct TableCaller {
  zarn::testing::FakeChartService service{{.body = zarn::testing::chart_body("1704153600", "1")}};
  zarn::testing::TableCaller caller{service.base_url()};
  // Refers to the caller's own databases, so rows seeded here are the ones the commands see.
  zarn::testing::ManagedDatabases& dbs = caller.dbs;

  Json call(std::string_view name, std::string_view payload) { return caller.call(name, payload); }
};

}  // namespace

TEST(SleeveBenchmarkBackupTable, BodiesDecodeTheirArguments) {
  TableCaller t;
  // The symbol is there for the sleeve to take, and the snapshot gives the value history its
  // single day.
  t.dbs.on_user([](zarn::db::Connection& c) {
    c.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total');"
        "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
        "ballast_value, num_holdings) VALUES ('2024-01-02', 1, 1, 0, 1);");
  });
  t.call("create_sleeve", R"({"sleeveId":"a","name":"A","role":null,"notesMarkdown":"n"})");
  // A role may be null, as above, or left out, as here.
  t.call("create_sleeve", R"({"sleeveId":"b","name":"B"})");
  EXPECT_EQ(t.call("update_sleeve", R"({"sleeveId":"a","role":"r"})")[0]["role"], "r");
  // Sleeve a is second from here on, which is why the later answers are read at index 1.
  EXPECT_EQ(t.call("reorder_sleeves", R"({"sleeveIds":["b","a"]})")[0]["sleeveId"], "b");
  EXPECT_EQ(t.call("add_symbol_to_sleeve", R"({"sleeveId":"a","symbol":"VTI"})")[1]["symbols"],
            Json::parse(R"(["VTI"])"));
  // The snapshot has no holdings, so the day is listed with 0.0 rather than dropped.
  EXPECT_EQ(t.call("get_sleeve_value_history", R"({"sleeveId":"a","days":null})").dump(),
            R"([{"snapshotDate":"2024-01-02","totalValue":0.0}])");
  // Refused because of the source, so sleeve a is still there for the removal that follows.
  EXPECT_EQ(error_of([&] { t.call("delete_sleeve", R"({"sleeveId":"a","source":"Demo"})"); }),
            "demo portfolio is read-only");
  EXPECT_EQ(t.call("remove_symbol_from_sleeve", R"({"sleeveId":"a","symbol":"VTI"})")[1]["symbols"],
            Json::array());

  // The one price the fake service serves comes back as both ends of the range.
  EXPECT_EQ(t.call("fetch_benchmark_data_cmd", "{}"),
            "Fetched and stored 1 S&P 500 daily prices (2024-01-02 to 2024-01-02).");
  EXPECT_EQ(t.call("get_benchmark_data_cmd",
                   R"({"indexSymbol":"^GSPC","startDate":"2030-01-01","endDate":null})")
                .size(),
            1u);
  // The wrong type is refused while decoding, and the message names the argument and the command.
  EXPECT_EQ(error_of([&] {
              t.call("get_benchmark_data_cmd", R"({"indexSymbol":"^GSPC","startDate":5})");
            }),
            "invalid args `startDate` for command `get_benchmark_data_cmd`: invalid type: "
            "integer `5`, expected a string");
  EXPECT_EQ(t.call("get_benchmark_status_cmd", R"({"indexSymbol":"^GSPC"})")["record_count"], 1);

  // The path is left to the command, so the test has to cut it out of the answer to restore from
  // it.
  const std::string backup = t.call("backup_database", R"({"backupPath":null})");
  const std::string prefix = "Database backed up to: ";
  ASSERT_TRUE(backup.starts_with(prefix));
  // Built as JSON so that characters in the path are escaped.
  const std::string restored =
      t.call("restore_database", Json{{"backupFilePath", backup.substr(prefix.size())}}.dump());
  EXPECT_TRUE(restored.starts_with("Database restored successfully."));
}

// A list far beyond any portfolio is refused by the decoder, before the body
// walks it one id at a time.
TEST(SleeveBenchmarkBackupTable, AHugeReorderIsRefusedUntouched) {
  TableCaller t;
  t.call("create_sleeve", R"({"sleeveId":"a","name":"A"})");
  t.call("create_sleeve", R"({"sleeveId":"b","name":"B"})");
  // One "b" and 3,000,000 times "a" make the 3000001 elements named in the error.
  std::string payload = R"({"sleeveIds":["b")";
  for (int i = 0; i < 3'000'000; ++i) payload += R"(,"a")";
  payload += "]}";
  EXPECT_EQ(error_of([&] { t.call("reorder_sleeves", payload); }),
            "invalid args `sleeveIds` for command `reorder_sleeves`: invalid length 3000001, "
            "expected a sequence of at most 100000 elements");
  // The list began with b, so a body that had started on it could have moved b to the front; a is
  // still first.
  EXPECT_EQ(t.call("get_sleeves", "{}")[0]["sleeveId"], "a");
}
