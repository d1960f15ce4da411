// Each answer names the tables of the user's database that its statements
// wrote as they ran, for the page to ask again the reads of those tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Tables = std::set<std::string>;

constexpr zarn::text::Date kCalledOn{std::chrono::year(2024), std::chrono::month(7),
                                     std::chrono::day(3)};

TEST(WrittenTables, EachAnswerNamesWhatItsStatementsWrote) {
  const zarn::testing::TempDir dir;
  zarn::host::AppContext app = zarn::testing::start_program(dir / "data", kCalledOn);
  zarn::testing::CommandCaller caller(app);
  // Taken before the cases run, so that the restore has a file to go back to.
  caller.call("backup_database", {{"backupPath", dir.path().string()}});
  fs::path backup;
  // The backup is found by its extension, as the test does not set its name. The iterator does not
  // descend, which keeps files under data out of the search.
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
    if (e.path().extension() == ".db") backup = e.path();
  }
  ASSERT_FALSE(backup.empty());

  // The cases share one running program and depend on their order: the repeated create_category
  // needs the first to have run its statement, and the restore comes last because it replaces the
  // file that the others wrote to.
  const struct {
    const char* what;
    const char* command;
    Json args;
    bool ok;
    Tables written;
  } cases[] = {
      {"a read", "list_categories", Json::object(), true, {}},
      {"a write", "create_category", {{"name", "Value"}}, true, {"categories"}},
      // Its statement is kept prepared by now, and seen by SQLite no more.
      {"the same write again", "create_category", {{"name", "Growth"}}, true, {"categories"}},
      {"a write refused before any statement", "create_category", {{"name", " "}}, false, {}},
      {"a write on the demo database, refused",
       "create_category",
       {{"name", "Bonds"}, {"source", "Demo"}},
       false,
       {}},
      {"a backup: another file",
       "backup_database",
       {{"backupPath", dir.path().string()}},
       true,
       {}},
      {"a restore: the whole file",
       "restore_database",
       {{"backupFilePath", backup.string()}},
       true,
       zarn::host::program_tables()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const zarn::host::dispatch::Outcome outcome = caller.answer(c.command, c.args);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.json_text;
    // Compared as sets, so neither the order of the names nor a repeated one matters. For a
    // refused call the set must be empty, since nothing was written that the page would need to
    // read again.
    EXPECT_EQ(Tables(outcome.written.begin(), outcome.written.end()), c.written);
  }
}

}  // namespace
