/*
 * Runs the migration tool as a separate process in a temporary folder and checks its exit code,
 * its exact messages and what it leaves on disk. Each refusal test builds a database or takes the
 * folder lock first, runs the tool, then compares the file with its earlier state. The last test
 * stays in this process and checks only how the folder lock names its holder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/data_folder_lock.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/crafted_databases.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Gives the file's whole content, or an empty string if it cannot be opened. It serves both for
// the captured output and for comparing databases byte by byte.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the real tool with its arguments quoted for /bin/sh; paths in these
// tests are our own temporary names.
Outcome run_tool(const zarn::testing::TempDir& dir, const std::string& args) {
  const auto out = dir / "stdout.txt";
  const auto err = dir / "stderr.txt";
  // The cd lets tests pass bare file names and expect the same names back in the messages. The
  // arguments themselves go in unquoted, so the shell splits them at spaces and an empty string
  // passes none.
  const std::string cmd = "cd '" + dir.path().string() + "' && '" ZARN_MIGRATE_EXE "' " + args +
                          " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
  return {WEXITSTATUS(status), slurp(out), slurp(err)};
}

}  // namespace

TEST(MigrateTool, MessagesAndExitCodes) {
  zarn::testing::TempDir dir;
  std::ofstream(dir / "empty.db").close();
  std::ofstream(dir / "junk.db") << "this is not a database, just some text that is long enough";
  std::filesystem::create_directory(dir / "folder");

  const Outcome usage = run_tool(dir, "");
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.err, "usage: zarn-migrate <db-path>\n");
  EXPECT_EQ(usage.out, "");

  const Outcome missing = run_tool(dir, "nope/missing.db");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "zarn-migrate: database not found: nope/missing.db\n");
  // The missing parent folder must not appear as a side effect of trying to open the path.
  EXPECT_FALSE(std::filesystem::exists(dir / "nope"));

  const Outcome folder = run_tool(dir, "folder");
  EXPECT_EQ(folder.code, 1);
  EXPECT_EQ(folder.err,
            "zarn-migrate: failed to open folder: database error: unable to open database file: "
            "folder\n");

  const Outcome junk = run_tool(dir, "junk.db");
  EXPECT_EQ(junk.code, 1);
  // A match at position 0 means the text starts with this prefix. The rest of the message is left
  // open.
  EXPECT_EQ(junk.err.rfind("zarn-migrate: migration failed for junk.db: database error: ", 0), 0u)
      << junk.err;

  // The first round migrates the empty file and the second finds it already migrated; both must
  // report the same success. The extra argument is ignored.
  for (int i = 0; i < 2; ++i) {
    const Outcome ok = run_tool(dir, "empty.db extra-argument");
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "zarn-migrate: ok (empty.db)\n");
    EXPECT_EQ(ok.err, "");
  }
}

// Databases the tool does not own are refused and left as they were.
TEST(MigrateTool, RefusesDatabasesOfOthersUntouched) {
  zarn::testing::TempDir dir;
  zarn::db::Connection::open((dir / "foreign.db").string(),
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
      .execute_batch("CREATE TABLE notes (body TEXT)");
  {
    zarn::db::Connection newer = zarn::testing::migrated_database(dir / "newer.db");
    newer.execute("INSERT INTO schema_migrations (name) VALUES ('014_future_table')");
  }
  std::vector<std::pair<std::string, std::string>> cases = {
      {"foreign.db", zarn::host::foreign_database_text()},
      {"newer.db", zarn::host::newer_database_text("014_future_table")},
  };
  zarn::testing::make_real_database(dir / "real.db");
  std::vector<std::pair<std::string, std::string>> damaged;
  for (const auto& c : zarn::testing::crafted_databases()) {
    // Each crafted file goes into exactly one of the two lists, so the sum of their sizes grows by
    // one per round and the names stay unique: crafted_2.db, crafted_3.db and so on.
    const std::string file = "crafted_" + std::to_string(cases.size() + damaged.size()) + ".db";
    c.make(dir / "real.db", dir / file);
    if (c.damaged) {
      damaged.emplace_back(file, c.reason);
    } else {
      cases.emplace_back(file, zarn::host::foreign_database_text(c.reason));
    }
  }
  // The content is read before the run and compared after it, and a leftover -wal file counts as a
  // change too. The caller supplies only the check of the message.
  const auto refused = [&](const std::string& file, const auto& check) {
    SCOPED_TRACE(file);
    const std::string before = slurp(dir / file);
    const Outcome outcome = run_tool(dir, file);
    EXPECT_EQ(outcome.code, 1);
    check(outcome.err);
    EXPECT_EQ(slurp(dir / file), before);
    EXPECT_FALSE(std::filesystem::exists(dir / (file + "-wal")));
  };
  for (const auto& [file, text] : cases) {
    refused(file, [&](const std::string& err) {
      EXPECT_EQ(err, "zarn-migrate: migration failed for " + file + ": " + text + "\n");
    });
  }
  // For damaged files only the start of the message and the reason inside it are fixed, while the
  // files above must match their whole text.
  for (const auto& [file, reason] : damaged) {
    refused(file, [&](const std::string& err) {
      EXPECT_TRUE(err.starts_with("zarn-migrate: " + file + " is damaged (")) << err;
      EXPECT_NE(err.find(reason), std::string::npos) << err;
    });
  }
}

// A damaged file of ours is named and left as it was.
TEST(MigrateTool, RefusesADamagedFileUntouched) {
  zarn::testing::TempDir dir;
  zarn::testing::make_real_database(dir / "damaged.db");
  zarn::testing::damage_a_table_page(dir / "damaged.db");
  // Taken after the damage is done, so the comparison shows that the tool neither repaired nor
  // altered the file further.
  const std::string before = slurp(dir / "damaged.db");
  const Outcome refused = run_tool(dir, "damaged.db");
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(refused.err.starts_with("zarn-migrate: damaged.db is damaged (")) << refused.err;
  EXPECT_TRUE(refused.err.ends_with(") and was left unchanged; restore a backup of it\n"))
      << refused.err;
  EXPECT_EQ(slurp(dir / "damaged.db"), before);
}

// While a program holds the folder, the tool writes nothing into it.
TEST(MigrateTool, RefusedWhileTheFolderIsHeld) {
  zarn::testing::TempDir dir;
  std::ofstream(dir / "empty.db").close();
  {
    // The lock lasts until the end of the block. The same command succeeds right after it, which
    // shows that the held folder was the only cause of the refusal.
    const zarn::host::DataFolderLock held =
        zarn::host::DataFolderLock::acquire(dir.path(), zarn::host::FolderHolder::Program);
    const Outcome refused = run_tool(dir, "empty.db");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "zarn-migrate: a running ZARN Terminal holds the data folder " +
                               dir.path().string() + "; close it first\n");
    // Still zero bytes: a migration would have written tables into the file.
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.db"), 0u);
  }
  EXPECT_EQ(run_tool(dir, "empty.db").code, 0);
}

// A folder the tool holds is named as held by it, not by a running program.
TEST(MigrateTool, AFolderItHoldsIsNamedAsItsOwn) {
  zarn::testing::TempDir dir;
  const zarn::host::DataFolderLock held =
      zarn::host::DataFolderLock::acquire(dir.path(), zarn::host::FolderHolder::MigrateTool);
  try {
    // The second request fails even within the same process. The message follows the role of the
    // holder, MigrateTool, not the role now asking.
    zarn::host::DataFolderLock::acquire(dir.path(), zarn::host::FolderHolder::Program);
    FAIL() << "taken twice";
  } catch (const zarn::host::AppError& e) {
    EXPECT_EQ(std::string(e.what()), "zarn-migrate is migrating the database in the data folder " +
                                         dir.path().string() + "; wait for it to finish");
  }
}
