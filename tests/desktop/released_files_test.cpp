// The databases and backups released versions wrote (tests/released/, each
// made by its own build with remake.py) open in this build as they were: at
// start-up, in zarn-migrate and through a restore each becomes current with
// every row it held, and the reads answer the figures that version answered.
// A change that would lock a user out of yesterday's file fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "zarn/core/schema.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/host/startup.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/test_db.hpp"

namespace {

namespace fs = std::filesystem;
using zarn::db::Connection;
using zarn::db::Row;
using Json = nlohmann::ordered_json;
// Each table's rows, every column quoted, sorted.
using Rows = std::map<std::string, std::multiset<std::string>>;

constexpr zarn::text::Date kOpenedOn{std::chrono::year(2024), std::chrono::month(7),
                                     std::chrono::day(3)};

std::vector<fs::path> released_folders() {
  std::vector<fs::path> out;
  for (const fs::directory_entry& e : fs::directory_iterator(ZARN_RELEASED_DIR)) {
    if (fs::exists(e.path() / "portfolio.db")) out.push_back(e.path());
  }
  std::ranges::sort(out);
  return out;
}

Connection open(const fs::path& file) {
  return zarn::host::open_write_connection(file);
}

// A copy of the kept file in `dir`: opening one writes beside it.
fs::path copy_of(const fs::path& kept, const fs::path& dir, const std::string& name) {
  fs::create_directories(dir);
  fs::copy_file(kept, dir / name);
  return dir / name;
}

// The rows of `conn` in the columns `file` has: what it held, read back.
Rows rows_in_columns_of(Connection& file, Connection& conn) {
  Rows out;
  const std::vector<std::string> tables = file.query_all<std::string>(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\'",
      {}, [](const Row& r) { return r.get_text(0); });
  for (const std::string& table : tables) {
    const std::vector<std::string> columns =
        file.query_all<std::string>("SELECT name FROM pragma_table_info(?1)", {table},
                                    [](const Row& r) { return r.get_text(0); });
    std::string select = "SELECT ''";
    for (const std::string& c : columns) select += " || ',' || quote(\"" + c + "\")";
    conn.for_each_row(select + " FROM \"" + table + "\"", {},
                      [&](const Row& r) { out[table].insert(r.get_text(0)); });
  }
  return out;
}

Rows rows_of(Connection& conn) {
  return rows_in_columns_of(conn, conn);
}

// Every row the file held is there as it was; migrations add only their names.
void expect_rows_kept(const Rows& before, Connection& after_file, Connection& before_file) {
  const Rows after = rows_in_columns_of(before_file, after_file);
  for (const auto& [table, rows] : before) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(after.contains(table));
    if (table == "schema_migrations") {
      EXPECT_TRUE(std::ranges::includes(after.at(table), rows));
    } else {
      EXPECT_EQ(after.at(table), rows);
    }
  }
}

void expect_current(const fs::path& file) {
  Connection conn = open(file);
  EXPECT_EQ(zarn::host::schema_state(conn).kind, zarn::host::SchemaState::Kind::Current);
}

// The answers' figures that the file itself stores: values, quantities,
// prices, yields, amounts and ids. What is worked out of them (gains, cost of
// cash, shares, the ballast split) follows today's rules, not the file's.
const std::set<std::string, std::less<>> kStoredFigures = {"amount",
                                                           "amount_attributed",
                                                           "confidence_score",
                                                           "currentValue",
                                                           "current_price",
                                                           "id",
                                                           "num_holdings",
                                                           "number_of_shares",
                                                           "price",
                                                           "quantity",
                                                           "snapshot_id",
                                                           "totalQuantity",
                                                           "totalValue",
                                                           "total_snapshots",
                                                           "total_value",
                                                           "transaction_id",
                                                           "yield_12_month_trailing",
                                                           "yield_30_day_sec"};

// Each stored figure of the recorded answer, by where it is: today's answer
// holds it at the same place, within a rounding.
void expect_same_figures(const Json& recorded, const Json& today, const std::string& where) {
  if (recorded.is_object()) {
    ASSERT_TRUE(today.is_object()) << where << " is " << today.dump();
    for (const auto& [key, value] : recorded.items()) {
      if (value.is_number() && kStoredFigures.contains(key)) {
        ASSERT_TRUE(today.contains(key) && today.at(key).is_number()) << where << "." << key;
        const double a = value.get<double>();
        const double b = today.at(key).get<double>();
        EXPECT_LE(std::abs(a - b), 1e-9 * std::max(1.0, std::abs(a))) << where << "." << key;
      } else if (value.is_structured() && today.contains(key)) {
        expect_same_figures(value, today.at(key), where + "." + key);
      }
    }
  } else if (recorded.is_array()) {
    ASSERT_TRUE(today.is_array()) << where;
    ASSERT_EQ(today.size(), recorded.size()) << where;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      expect_same_figures(recorded[i], today[i], where + "[" + std::to_string(i) + "]");
    }
  }
}

Json recorded_answers(const fs::path& folder) {
  std::ifstream in(folder / "answers.json");
  return Json::parse(in);
}

class ReleasedFile : public ::testing::TestWithParam<fs::path> {};

TEST_P(ReleasedFile, StartsCurrentWithEveryRowAndFigure) {
  const zarn::testing::TempDir dir;
  const fs::path data = dir / "data";
  copy_of(GetParam() / "portfolio.db", data, zarn::host::database_path(data).filename());
  Connection original = open(copy_of(GetParam() / "portfolio.db", dir / "kept", "portfolio.db"));
  const Rows before = rows_of(original);
  {
    zarn::host::AppContext app = zarn::testing::start_program(data, kOpenedOn);
    zarn::testing::CommandCaller caller(app);
    const Json recorded = recorded_answers(GetParam());
    for (const auto& [command, answer] : recorded.items()) {
      SCOPED_TRACE(command);
      expect_same_figures(answer, Json::parse(caller.call(command, Json::object())), command);
    }
  }
  expect_current(zarn::host::database_path(data));
  Connection migrated = open(zarn::host::database_path(data));
  expect_rows_kept(before, migrated, original);
}

TEST_P(ReleasedFile, BecomesCurrentInZarnMigrateWithEveryRow) {
  const zarn::testing::TempDir dir;
  const fs::path file = copy_of(GetParam() / "portfolio.db", dir.path(), "portfolio.db");
  Connection original = open(copy_of(GetParam() / "portfolio.db", dir / "kept", "portfolio.db"));
  const Rows before = rows_of(original);
  const std::string command = "'" ZARN_MIGRATE_EXE "' '" + file.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  expect_current(file);
  Connection migrated = open(file);
  expect_rows_kept(before, migrated, original);
}

TEST_P(ReleasedFile, ItsBackupRestoresCurrentWithEveryRow) {
  const zarn::testing::TempDir dir;
  const fs::path backup = copy_of(GetParam() / "backup.db", dir.path(), "backup.db");
  Connection original = open(copy_of(GetParam() / "backup.db", dir / "kept", "backup.db"));
  const Rows before = rows_of(original);
  const fs::path data = dir / "data";
  {
    zarn::host::AppContext app = zarn::testing::start_program(data, kOpenedOn);
    zarn::testing::CommandCaller caller(app);
    caller.call("restore_database", {{"backupFilePath", backup.string()}});
  }
  expect_current(zarn::host::database_path(data));
  Connection restored = open(zarn::host::database_path(data));
  expect_rows_kept(before, restored, original);
}

INSTANTIATE_TEST_SUITE_P(Released, ReleasedFile, ::testing::ValuesIn(released_folders()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           std::string name = info.param.filename().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The base schema is frozen: every table it creates is, column for column,
// the table each released file holds. A new column goes in a migration,
// which files of every version then receive.
TEST(ReleasedFiles, TheBaseSchemaIsFrozen) {
  const std::vector<fs::path> folders = released_folders();
  ASSERT_FALSE(folders.empty()) << "no released files in " ZARN_RELEASED_DIR;
  const auto tables = [](Connection& conn) {
    std::map<std::string, std::string> out;
    conn.for_each_row(
        "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\'",
        {}, [&](const Row& r) { out[r.get_text(0)] = r.get_text(1); });
    return out;
  };
  Connection base = zarn::testing::memory_db();
  zarn::apply_base_schema(base);
  const zarn::testing::TempDir dir;
  for (const fs::path& folder : folders) {
    Connection file = open(copy_of(folder / "portfolio.db", dir.path(), folder.filename()));
    const std::map<std::string, std::string> in_file = tables(file);
    for (const auto& [name, sql] : tables(base)) {
      SCOPED_TRACE(folder.filename().string() + ": " + name);
      ASSERT_TRUE(in_file.contains(name));
      EXPECT_EQ(sql, in_file.at(name));
    }
  }
}

}  // namespace
