#include "commands/backup.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "history_test_support.hpp"
#include "scoped_env.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using zarn::testing::error_of;
namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> symbols_in(zarn::db::Connection& conn) {
  return conn.query_all<std::string>("SELECT symbol FROM symbols ORDER BY symbol", {},
                                     [](const zarn::db::Row& r) { return r.get_text(0); });
}

// Files in `dir` whose names begin with `prefix`.
std::vector<std::string> files_starting(const fs::path& dir, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct BackupDatabases : zarn::testing::HistoryDatabases {
  const std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  const std::string stamp = backup_stamp(now);

  void add_symbol(std::string_view symbol) {
    on_user([&](zarn::db::Connection& c) {
      c.execute("INSERT INTO symbols (symbol, description) VALUES (?1, ?1)", {symbol});
    });
  }
  std::vector<std::string> user_symbols() {
    return on_user([](zarn::db::Connection& c) { return symbols_in(c); });
  }
};

}  // namespace

TEST(Backup, StampIsLocalTime) {
  const zarn::testing::ScopedEnv tz("TZ", "EST5");
  tzset();
  // 2025-03-14 14:30:05 UTC
  const auto t = std::chrono::system_clock::from_time_t(1741962605);
  EXPECT_EQ(backup_stamp(t), "20250314_093005");
}

TEST(Backup, WritesACopyThatOpensWithTheSameRows) {
  BackupDatabases dbs;
  dbs.add_symbol("VTI");
  const fs::path expected = dbs.dir / ("zarn_backup_" + dbs.stamp + ".db");
  EXPECT_EQ(backup_database(dbs.mgr, dbs.dir.path(), std::nullopt, dbs.now),
            "Database backed up to: " + expected.string());
  zarn::db::Connection copy = open_write_connection(expected);
  EXPECT_EQ(symbols_in(copy), std::vector<std::string>{"VTI"});

  // A quote in the folder name is only a character of the bound path.
  const fs::path quoted = dbs.dir / "Q'1";
  fs::create_directory(quoted);
  EXPECT_EQ(backup_database(dbs.mgr, dbs.dir.path(), quoted.string(), dbs.now),
            "Database backed up to: " + (quoted / ("zarn_backup_" + dbs.stamp + ".db")).string());
  EXPECT_TRUE(error_of([&] {
                backup_database(dbs.mgr, dbs.dir.path(), quoted.string(), dbs.now);
              }).starts_with("io error: VACUUM INTO failed: "));
}

TEST(Backup, RefusesMissingFoldersAndFiles) {
  BackupDatabases dbs;
  const std::string missing = (dbs.dir / "no" / "such").string();
  EXPECT_EQ(error_of([&] { backup_database(dbs.mgr, dbs.dir.path(), missing, dbs.now); }),
            "io error: Directory does not exist: " + missing);
  EXPECT_FALSE(fs::exists(dbs.dir / "no"));
  const std::string file = dbs.write("plain.txt", "x").string();
  EXPECT_TRUE(error_of([&] {
                backup_database(dbs.mgr, dbs.dir.path(), file, dbs.now);
              }).starts_with("io error: Failed to create backup directory: "));
}

TEST(Restore, ReplacesTheLiveFileAndKeepsASafetyCopy) {
  BackupDatabases dbs;
  dbs.add_symbol("OLD");
  const fs::path backups = dbs.dir / "backups";
  fs::create_directory(backups);
  backup_database(dbs.mgr, dbs.dir.path(), backups.string(), dbs.now);
  const fs::path backup = backups / ("zarn_backup_" + dbs.stamp + ".db");
  dbs.add_symbol("NEW");
  const std::string before = bytes_of(dbs.user);

  const fs::path safety = dbs.dir / ("zarn_pre_restore_" + dbs.stamp + ".db");
  EXPECT_EQ(restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now),
            "Database restored successfully. Previous database backed up to: " + safety.string());
  EXPECT_EQ(bytes_of(dbs.user), bytes_of(backup));
  EXPECT_EQ(bytes_of(safety), before);
  // The same connection slot now reads and writes the restored content.
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"OLD"});
  dbs.add_symbol("AFTER");
  EXPECT_EQ(dbs.user_symbols(), (std::vector<std::string>{"AFTER", "OLD"}));

  // A second restore in the same second keeps the first safety copy.
  const std::string second_before = bytes_of(dbs.user);
  const fs::path second = dbs.dir / ("zarn_pre_restore_" + dbs.stamp + "_2.db");
  EXPECT_EQ(restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now),
            "Database restored successfully. Previous database backed up to: " + second.string());
  EXPECT_EQ(bytes_of(safety), before);
  EXPECT_EQ(bytes_of(second), second_before);
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"OLD"});
  EXPECT_FALSE(fs::exists(dbs.user.string() + ".restoring"));
}

TEST(Restore, RefusalsLeaveEverythingAsItWas) {
  BackupDatabases dbs;
  dbs.add_symbol("KEEP");
  const std::string before = bytes_of(dbs.user);
  std::string header_only("SQLite format 3", 16);
  header_only += std::string(200, 'x');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {(dbs.dir / "missing.db").string(), "io error: Backup file does not exist: "},
      {dbs.dir.path().string(), "io error: Backup path is not a file: "},
      {dbs.write("notes.txt", "not a database").string(),
       "io error: Backup file is not a SQLite database: "},
      {dbs.write("empty.db", "").string(), "io error: Backup file is not a SQLite database: "},
      {dbs.write("fake.db", header_only).string(),
       "io error: Backup file is not a SQLite database: "},
      {dbs.user.string(), "io error: Backup file is the live database: "},
      {(dbs.dir / "." / "portfolio.db").string(), "io error: Backup file is the live database: "},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(error_of([&] { restore_database(dbs.mgr, dbs.dir.path(), path, dbs.now); }),
              message + path);
    EXPECT_EQ(bytes_of(dbs.user), before) << path;
  }
  EXPECT_TRUE(files_starting(dbs.dir.path(), "zarn_pre_restore_").empty());
  EXPECT_TRUE(files_starting(dbs.dir.path(), "portfolio.db.").empty());
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"KEEP"});
}
