#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// Named like a date: a word of it (split at "_" and capitals) is "date" or
// "dates", or it is the start or end of a period ("idle_start").
bool named_like_a_date(const std::string& key) {
  std::vector<std::string> words(1);
  for (const char c : key) {
    if (c == '_' || std::isupper(static_cast<unsigned char>(c))) words.emplace_back();
    if (c != '_') words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::ranges::any_of(words, [](const std::string& w) {
    return w == "date" || w == "dates" || w == "start" || w == "end";
  });
}

// The record a script type names ("Leg[]", "Input | null" name "Leg", "Input").
std::string record_named(std::string type) {
  if (const std::size_t bar = type.find(" |"); bar != std::string::npos) type.resize(bar);
  if (type.ends_with("[]")) type.resize(type.size() - 2);
  return type;
}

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
    for (const zarn::host::dispatch::Param& param : command->params) {
      if (!param.date) continue;
      const std::string& key = param.key;
      const bool list = param.script_type.ends_with("[]");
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
        args[key] = list ? Json::array({"2024-01-02", bad}) : Json(bad);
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

// No argument, and no field of a record a command reads, that is named like
// a date is declared as plain text: each is decoded as the date it is.
TEST(DateArguments, EverythingNamedLikeADateIsDecodedAsOne) {
  zarn::testing::TableCaller t;
  for (const zarn::host::dispatch::Command* command : t.table.all()) {
    std::set<std::string> inputs;
    for (const zarn::host::dispatch::Param& param : command->params) {
      if (named_like_a_date(param.key)) {
        EXPECT_TRUE(param.date) << command->name << " " << param.key;
      }
      inputs.insert(record_named(param.script_type));
    }
    // The records its arguments name, and theirs in turn.
    for (bool grew = true; grew;) {
      grew = false;
      for (const zarn::host::dispatch::RecordShape& record : command->records) {
        if (!inputs.contains(record.name)) continue;
        for (const zarn::host::dispatch::FieldShape& field : record.fields) {
          grew = inputs.insert(record_named(field.script_type)).second || grew;
        }
      }
    }
    for (const zarn::host::dispatch::RecordShape& record : command->records) {
      if (!inputs.contains(record.name)) continue;
      for (const zarn::host::dispatch::FieldShape& field : record.fields) {
        if (named_like_a_date(field.key)) {
          EXPECT_TRUE(field.date) << command->name << " " << record.name << "." << field.key;
        }
      }
    }
  }
}

// A date inside a record is refused as a date argument is, and nothing of
// the record is stored.
TEST(DateArguments, DatesInsideARecordAreRealDays) {
  zarn::testing::TableCaller t;
  const auto decisions = [](zarn::db::Connection& conn) {
    return conn.query_row<std::int64_t>("SELECT count(*) FROM allocation_decisions", {},
                                        [](const zarn::db::Row& r) { return r.get_i64(0); });
  };
  for (const char* field : {"idle_start", "idle_end"}) {
    for (const char* bad : {"not a date", "9999-99-99", "2026-12-9"}) {
      Json input = {{"account_id", "X1"}, {"legs", Json::array()}};
      input[field] = bad;
      EXPECT_EQ(zarn::testing::error_of(
                    [&] { t.call("confirm_allocation_decision", Json{{"input", input}}.dump()); }),
                std::string("invalid args `input` for command `confirm_allocation_decision`: \"") +
                    bad +
                    "\" is not a calendar day written YYYY-MM-DD with a year from 1900 to 2100");
    }
  }
  EXPECT_EQ(t.dbs.on_user(decisions), 0);
}
