/*
 * Checks how the Downloads folder is found and opened, and which database may receive the base
 * schema. The folder tests point HOME, XDG_CONFIG_HOME and PATH into temporary folders, so the
 * result does not depend on the desktop running them. The opening tests put a script, or nothing,
 * where the file browser is looked up. The schema test uses real database files behind a
 * connection manager.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/host.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/scoped_env.hpp"
#include "zarn/testkit/temp_dir.hpp"

using namespace zarn::host;
using zarn::testing::ScopedEnv;
using zarn::testing::TempDir;

namespace {

TEST(DownloadsFolder, FollowsUserDirsThenHome) {
  TempDir dir;
  const ScopedEnv home("HOME", dir.path().string());
  const ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").string());
  // The configuration folder does not exist yet, so the answer falls back to HOME.
  EXPECT_EQ(commands::downloads_folder(), dir / "Downloads");

  std::filesystem::create_directories(dir / "cfg");
  const auto dirs_file = dir / "cfg" / "user-dirs.dirs";
  std::ofstream(dirs_file) << "# written by xdg-user-dirs-update\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n";
  // The desktop entry is passed over, `$HOME` is expanded and the space in the name survives.
  EXPECT_EQ(commands::downloads_folder(), dir.path().string() + "/Fetched files");

  // Rewriting the file shows that it is read afresh on each call, and that an absolute path is
  // taken as it stands.
  std::ofstream(dirs_file) << "XDG_DOWNLOAD_DIR=\"/srv/in box\"\n";
  EXPECT_EQ(commands::downloads_folder(), "/srv/in box");
}

TEST(OpenDownloadsFolder, StartsTheFileBrowserWithTheFolderAsOneArgument) {
  TempDir dir;
  const auto bin = dir / "bin";
  std::filesystem::create_directories(bin);
  const auto seen = dir / "seen";
  // The script records its argument count and first argument under a temporary name, then renames
  // it, so the loop below cannot see a half-written file.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen.string()
                                  << ".part' && mv '" << seen.string() << ".part' '"
                                  << seen.string() << "'\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  // The system folders stay on the path because the script needs `mv`.
  const ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  const ScopedEnv home("HOME", (dir / "my home").string());
  const ScopedEnv config("XDG_CONFIG_HOME", (dir / "none").string());

  // The folder need not exist.
  commands::open_downloads_folder();
  // The script may outlive the call that starts it, so wait up to 500 × 10 ms, five seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(seen);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1|" + (dir / "my home" / "Downloads").string());
}

TEST(OpenDownloadsFolder, ReportsAProgramThatCannotStart) {
  TempDir empty;
  const ScopedEnv path("PATH", empty.path().string());
  try {
    commands::open_downloads_folder();
    FAIL() << "started";
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to open Downloads: No such file or directory (os error 2)");
  }
}

TEST(InitDatabase, AppliesTheBaseSchemaToTheUserDatabaseOnly) {
  TempDir dir;
  zarn::testing::migrated_database(dir / "demo.db");
  ConnectionManager mgr(dir / "demo.db", dir / "portfolio.db");
  try {
    commands::init_database(mgr, DataSource::Demo);
    FAIL() << "wrote the demo database";
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()), "demo portfolio is read-only");
  }
  // Counting in sqlite_master gives 0 for a missing table, where querying the table itself would
  // fail.
  const auto has_holdings = [&] {
    return with_connection(mgr, DataSource::Portfolio, Access::Read, [](zarn::db::Connection& c) {
      return c.query_row<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name = 'holdings'",
                                       {}, [](const zarn::db::Row& r) { return r.get_i64(0); });
    });
  };
  EXPECT_EQ(has_holdings(), 0);
  // No source means the user database; the repeated call below must leave the existing table in
  // place.
  commands::init_database(mgr, std::nullopt);
  EXPECT_EQ(has_holdings(), 1);
  commands::init_database(mgr, DataSource::Portfolio);
  EXPECT_EQ(has_holdings(), 1);
}

}  // namespace
