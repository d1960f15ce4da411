#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "error_of.hpp"
#include "table_caller.hpp"

namespace {

using zarn::host::dispatch::Json;

// A value each argument of a date-taking command accepts.
const std::map<std::string, Json> kGoodArguments = {
    {"startDate", "2024-01-01"},
    {"endDate", "2024-12-31"},
    {"effectiveDate", "2024-02-29"},
    {"snapshotDate", "2024-03-05"},
    {"symbol", "VTI"},
    {"indexSymbol", "^GSPC"},
    {"amount", 10},
    {"flowType", "deposit"},
};

const std::set<std::string> kDateKeys = {"startDate", "endDate", "effectiveDate", "snapshotDate"};

std::int64_t flows_and_snapshots(zarn::db::Connection& conn) {
  return conn.query_row<std::int64_t>(
      "SELECT (SELECT count(*) FROM cash_flows) + (SELECT count(*) FROM portfolio_snapshots)", {},
      [](const zarn::db::Row& r) { return r.get_i64(0); });
}

}  // namespace

// Every date a command takes, in the filters of a read as in what a write
// stores, is a real day written zero-padded within the years a portfolio
// spans; anything else is refused before the command runs.
TEST(DateArguments, EveryDateACommandTakesIsARealDay) {
  zarn::testing::TableCaller t;
  t.dbs.on_user([](zarn::db::Connection& conn) {
    conn.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total');"
        "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
        "VALUES ('VTI', 'Individual', 2, 500)");
  });
  int date_arguments = 0;
  for (const zarn::host::dispatch::Command* command : t.table.all()) {
    for (const std::string& key : command->keys) {
      if (!kDateKeys.contains(key)) continue;
      ++date_arguments;
      SCOPED_TRACE(command->name + " " + key);
      for (const char* bad : {"2026-2-3", "0000-01-01", "1899-12-31", "2101-01-01", "2026-02-30",
                              "2026-13-01", "yesterday", "", "2026-01-01 ", "2026/01/01"}) {
        Json args = Json::object();
        for (const std::string& other : command->keys) {
          if (const auto good = kGoodArguments.find(other); good != kGoodArguments.end()) {
            args[other] = good->second;
          }
        }
        args[key] = bad;
        EXPECT_EQ(zarn::testing::error_of([&] { t.call(command->name, args.dump()); }),
                  "invalid args `" + key + "` for command `" + command->name + "`: \"" + bad +
                      "\" is not a calendar day written YYYY-MM-DD with a year from 1900 to 2100");
      }
    }
  }
  EXPECT_GE(date_arguments, 10);
  EXPECT_EQ(t.dbs.on_user(flows_and_snapshots), 0);

  // The first and last days of the range, and a leap day, are taken.
  for (const char* day : {"1900-01-01", "2100-12-31", "2024-02-29"}) {
    t.call("add_manual_cash_flow",
           Json{{"effectiveDate", day}, {"amount", 10}, {"flowType", "deposit"}}.dump());
    t.call("create_snapshot", Json{{"snapshotDate", day}}.dump());
  }
  EXPECT_EQ(t.dbs.on_user(flows_and_snapshots), 6);
}
