#include "zarn/host/commands/backup.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "error_of.hpp"
#include "table_caller.hpp"
#include "zarn/core/schema.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/testkit/crafted_databases.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/full_disk.hpp"
#include "zarn/testkit/scoped_env.hpp"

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

std::vector<std::string> symbols_of(const fs::path& db) {
  zarn::db::Connection conn = zarn::db::Connection::open(db.string(), SQLITE_OPEN_READONLY);
  return symbols_in(conn);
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

struct BackupDatabases : zarn::testing::ManagedDatabases {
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
  // As a read beside others sees them, on a read connection.
  std::vector<std::string> symbols_read_beside() {
    const zarn::host::ReadLane lane(0);
    return with_connection(mgr, zarn::host::DataSource::Portfolio, zarn::host::Access::Read,
                           [](zarn::db::Connection& c) { return symbols_in(c); });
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
}

// A second backup in the same second takes the next free name; the copy is
// written under a name no backup has and only then renamed into place.
TEST(Backup, SecondBackupInTheSameSecondGetsItsOwnName) {
  BackupDatabases dbs;
  dbs.add_symbol("ONE");
  backup_database(dbs.mgr, dbs.dir.path(), std::nullopt, dbs.now);
  dbs.add_symbol("TWO");
  const fs::path second = dbs.dir / ("zarn_backup_" + dbs.stamp + "_2.db");
  EXPECT_EQ(backup_database(dbs.mgr, dbs.dir.path(), std::nullopt, dbs.now),
            "Database backed up to: " + second.string());
  EXPECT_EQ(symbols_of(dbs.dir / ("zarn_backup_" + dbs.stamp + ".db")),
            std::vector<std::string>{"ONE"});
  EXPECT_EQ(symbols_of(second), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_TRUE(files_starting(dbs.dir.path(), ".unfinished_").empty());
}

// A copy that fails half written leaves nothing behind, under either name,
// nor the note that named it.
TEST(Backup, AFailedCopyLeavesNoFile) {
  zarn::testing::FullDisk disk(".unfinished_");
  BackupDatabases dbs;
  dbs.add_symbol("VTI");
  const fs::path folder = dbs.dir / "backups";
  fs::create_directory(folder);
  disk.fill();
  EXPECT_EQ(error_of([&] { backup_database(dbs.mgr, dbs.dir.path(), folder.string(), dbs.now); }),
            "io error: VACUUM INTO failed: " + std::string(zarn::db::kDiskFullText));
  EXPECT_TRUE(files_starting(folder, "").empty());
  EXPECT_TRUE(files_starting(dbs.dir.path(), "unfinished").empty());
}

// A backup cut short by a kill leaves its unfinished copy in the folder the
// user chose; the note in the data folder names it for the next start.
TEST(Backup, TheNextStartRemovesACopyCutShortElsewhere) {
  BackupDatabases dbs;
  const fs::path folder = dbs.dir / "chosen";
  fs::create_directory(folder);
  const fs::path unfinished = folder / (".unfinished_zarn_backup_" + dbs.stamp + ".db");
  dbs.write("chosen/.unfinished_zarn_backup_" + dbs.stamp + ".db", "half a copy");
  dbs.write("chosen/other.db", "the user's");
  dbs.write("unfinished-backup.path", unfinished.string());
  remove_unfinished_copies(dbs.user);
  EXPECT_EQ(files_starting(folder, ""), std::vector<std::string>{"other.db"});
  EXPECT_FALSE(fs::exists(dbs.dir / "unfinished-backup.path"));

  // Only a name of an unfinished copy is ever removed.
  dbs.write("unfinished-backup.path", (folder / "other.db").string());
  remove_unfinished_copies(dbs.user);
  EXPECT_EQ(files_starting(folder, ""), std::vector<std::string>{"other.db"});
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
  EXPECT_EQ(dbs.symbols_read_beside(), (std::vector<std::string>{"NEW", "OLD"}));

  const fs::path safety = dbs.dir / ("zarn_pre_restore_" + dbs.stamp + ".db");
  EXPECT_EQ(restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now),
            "Database restored successfully. Previous database backed up to: " + safety.string());
  // Byte for byte, but for the header fields the copy through SQLite bumps
  // (schema cookie) and the reopened connection writes when it turns the file
  // to write-ahead form (form, change counter, version).
  const auto header_blanked = [](std::string bytes) {
    for (const auto& [at, count] :
         {std::pair{18, 2}, std::pair{24, 4}, std::pair{40, 4}, std::pair{92, 8}}) {
      bytes.replace(at, count, count, '\0');
    }
    return bytes;
  };
  EXPECT_TRUE(header_blanked(bytes_of(dbs.user)) == header_blanked(bytes_of(backup)));
  EXPECT_EQ(symbols_of(safety), (std::vector<std::string>{"NEW", "OLD"}));
  // The same connection slot now reads and writes the restored content, and
  // the reads beside it read it too.
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"OLD"});
  EXPECT_EQ(dbs.symbols_read_beside(), std::vector<std::string>{"OLD"});
  dbs.add_symbol("AFTER");
  EXPECT_EQ(dbs.user_symbols(), (std::vector<std::string>{"AFTER", "OLD"}));

  // A second restore in the same second keeps the first safety copy.
  const std::string first_safety = bytes_of(safety);
  const fs::path second = dbs.dir / ("zarn_pre_restore_" + dbs.stamp + "_2.db");
  EXPECT_EQ(restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now),
            "Database restored successfully. Previous database backed up to: " + second.string());
  EXPECT_EQ(bytes_of(safety), first_safety);
  EXPECT_EQ(symbols_of(second), (std::vector<std::string>{"AFTER", "OLD"}));
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"OLD"});
  EXPECT_TRUE(files_starting(dbs.dir.path(), ".restoring").empty());
}

// Another program that finds the staged copy while a restore judges it and
// writes a trigger into it with an ordinary connection: what goes live is
// what was judged, so the trigger is never live (the restore goes through
// or, where the write came before the judge, is refused).
TEST(Restore, AWriteIntoTheStagedCopyNeverGoesLive) {
  BackupDatabases dbs;
  dbs.add_symbol("KEPT");
  backup_database(dbs.mgr, dbs.dir.path(), std::nullopt, dbs.now);
  const fs::path backup = dbs.dir / ("zarn_backup_" + dbs.stamp + ".db");
  for (int trial = 0; trial < 5; ++trial) {
    std::atomic<bool> restored = false;
    std::thread other([&] {
      while (!restored) {
        std::error_code ec;
        for (fs::directory_iterator it(dbs.dir.path(), ec), end; !ec && it != end;
             it.increment(ec)) {
          const fs::path staged = it->path() / "portfolio.db.restoring";
          if (!it->path().filename().string().starts_with(".restoring-")) continue;
          try {
            zarn::db::Connection conn =
                zarn::db::Connection::open(staged.string(), SQLITE_OPEN_READWRITE);
            conn.set_busy_timeout(2000);
            conn.execute_batch(
                "CREATE TRIGGER wipe AFTER INSERT ON symbols BEGIN DELETE FROM symbols; END");
          } catch (const zarn::db::Error&) {
            // Gone, or held until it was gone.
          }
        }
      }
    });
    const std::string refused =
        error_of([&] { restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now); });
    restored = true;
    other.join();
    // Refused while the other program held the staged copy, or refused as not
    // ours, or restored as judged: never the other program's trigger live.
    EXPECT_TRUE(refused.empty() ||
                refused.starts_with("io error: Backup file is not a ZARN Terminal database (") ||
                refused.find("database is locked") != std::string::npos)
        << refused;
    zarn::db::Connection live = zarn::db::Connection::open(dbs.user.string(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(live.query_row<std::int64_t>("SELECT count(*) FROM sqlite_schema WHERE name = 'wipe'",
                                           {}, [](const zarn::db::Row& r) { return r.get_i64(0); }),
              0);
    dbs.add_symbol("AFTER" + std::to_string(trial));
    const std::vector<std::string> symbols = dbs.user_symbols();
    EXPECT_NE(std::ranges::find(symbols, "AFTER" + std::to_string(trial)), symbols.end());
    EXPECT_NE(std::ranges::find(symbols, "KEPT"), symbols.end());
  }
}

TEST(Restore, RefusalsLeaveEverythingAsItWas) {
  BackupDatabases dbs;
  dbs.add_symbol("KEEP");
  const std::string before = bytes_of(dbs.user);
  std::string header_only("SQLite format 3", 16);
  header_only += std::string(200, 'x');
  const fs::path foreign = dbs.dir / "foreign.db";
  zarn::db::Connection::open(foreign.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
      .execute_batch("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine')");
  const fs::path newer = dbs.dir / "newer.db";
  {
    zarn::db::Connection conn = zarn::testing::migrated_database(newer);
    conn.execute("INSERT INTO schema_migrations (name) VALUES ('014_future_table')");
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {(dbs.dir / "missing.db").string(), "io error: Backup file does not exist: "},
      {dbs.dir.path().string(), "io error: Backup path is not a file: "},
      {dbs.write("notes.txt", "not a database").string(),
       "io error: Backup file is not a SQLite database: "},
      {dbs.write("empty.db", "").string(), "io error: Backup file is not a SQLite database: "},
      {dbs.write("fake.db", header_only).string(),
       "io error: Backup file is not a SQLite database: "},
      {foreign.string(), "io error: Backup file is not a ZARN Terminal database: "},
      {newer.string(),
       "io error: Backup file was written by a newer version of ZARN Terminal (it records the "
       "migration \"014_future_table\", unknown to this version): "},
      {dbs.user.string(), "io error: Backup file is the live database: "},
      {(dbs.dir / "." / "portfolio.db").string(), "io error: Backup file is the live database: "},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(error_of([&] { restore_database(dbs.mgr, dbs.dir.path(), path, dbs.now); }),
              message + path);
    EXPECT_EQ(bytes_of(dbs.user), before) << path;
    // The check before the question reaches the restore's own verdict.
    EXPECT_EQ(error_of([&] { check_backup_file(dbs.mgr, dbs.dir.path(), path); }), message + path);
  }
  EXPECT_TRUE(files_starting(dbs.dir.path(), "zarn_pre_restore_").empty());
  EXPECT_TRUE(files_starting(dbs.dir.path(), "portfolio.db.").empty());
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"KEEP"});
}

// The header is read before anything is copied: a file that is no database
// never reaches the staging name (a folder there would fail the copy).
TEST(Restore, ANonDatabaseIsRefusedBeforeAnyCopy) {
  BackupDatabases dbs;
  fs::create_directories(dbs.dir / "portfolio.db.restoring" / "in_the_way");
  const std::string junk = dbs.write("big.bin", std::string(1 << 20, 'x')).string();
  EXPECT_EQ(error_of([&] { restore_database(dbs.mgr, dbs.dir.path(), junk, dbs.now); }),
            "io error: Backup file is not a SQLite database: " + junk);
}

// A backup from before a schema step comes back on the current schema: every
// read command works at once.
TEST(Restore, AnOlderBackupIsMigratedBeforeItGoesLive) {
  zarn::testing::TableCaller t;
  const fs::path old = t.dbs.dir / "old.db";
  {
    zarn::db::Connection conn =
        zarn::db::Connection::open(old.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    zarn::apply_base_schema(conn);
    conn.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total');"
        "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
        "ballast_value, num_holdings) VALUES ('2024-01-02', 100, 100, 0, 1), "
        "('2024-02-01', 110, 110, 0, 1)");
  }
  const std::string answer =
      t.call("restore_database",
             zarn::host::dispatch::Json{{"backupFilePath", old.string()}}.dump())
          .get<std::string>();
  EXPECT_TRUE(answer.starts_with("Database restored successfully.")) << answer;

  const std::vector<std::pair<const char*, const char*>> reads = {
      {"get_portfolio_data", "{}"},
      {"export_portfolio_json", "{}"},
      {"get_portfolio_changes", "{}"},
      {"get_portfolio_history", "{}"},
      {"get_snapshots_summary", "{}"},
      {"get_symbol_price_history", R"({"symbol":"VTI"})"},
      {"get_transactions_for_symbol", R"({"symbol":"VTI"})"},
      {"get_aggregated_transactions_for_symbol", R"({"symbol":"VTI"})"},
      {"get_net_flows_by_symbol", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
      {"list_cash_flows", "{}"},
      {"get_modified_dietz", "{}"},
      {"list_categories", "{}"},
      {"get_sleeves", "{}"},
      {"list_cashlike_inclusions", "{}"},
      {"list_account_aliases", "{}"},
      {"list_account_id_summary", "{}"},
      {"get_benchmark_data_cmd", R"({"indexSymbol":"^GSPC"})"},
      {"get_benchmark_status_cmd", R"({"indexSymbol":"^GSPC"})"},
      {"get_onboarding_state", "{}"},
      {"propose_allocation_decisions", "{}"},
      {"list_allocation_decisions", "{}"},
  };
  for (const auto& [name, payload] : reads) {
    EXPECT_EQ(error_of([&] { t.call(name, payload); }), "") << name;
  }
  t.dbs.on_user([](zarn::db::Connection& conn) {
    EXPECT_EQ(symbols_in(conn), std::vector<std::string>{"VTI"});
  });
}

// The live database in write-ahead form keeps its latest commits in the log
// until a checkpoint: the safety copy is taken by SQLite, so it holds them.
TEST(Restore, SafetyCopyOfAWriteAheadDatabaseHoldsItsLatestChange) {
  BackupDatabases dbs;
  const fs::path wal_form = dbs.dir / "wal_form.db";
  {
    zarn::db::Connection conn = zarn::testing::migrated_database(wal_form);
    conn.execute_batch(
        "PRAGMA journal_mode = WAL;"
        "INSERT INTO symbols (symbol, description) VALUES ('WAL', 'w')");
  }
  restore_database(dbs.mgr, dbs.dir.path(), wal_form.string(), dbs.now);
  dbs.add_symbol("CHANGE");
  ASSERT_GT(fs::file_size(dbs.user.string() + "-wal"), 0u);  // the change waits in the log

  const std::string answer = restore_database(dbs.mgr, dbs.dir.path(), wal_form.string(), dbs.now);
  const fs::path safety = dbs.dir / ("zarn_pre_restore_" + dbs.stamp + "_2.db");
  EXPECT_TRUE(answer.ends_with(safety.string())) << answer;
  EXPECT_EQ(symbols_of(safety), (std::vector<std::string>{"CHANGE", "WAL"}));
  // Nothing of the replaced log found its way into the restored file.
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"WAL"});
}

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> files_with_bytes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = bytes_of(e.path());
  return out;
}

std::int64_t trades_in(zarn::db::Connection& conn) {
  return conn.query_row<std::int64_t>("SELECT count(*) FROM transactions", {},
                                      [](const zarn::db::Row& r) { return r.get_i64(0); });
}

}  // namespace

// Each file is refused with its reason, left byte for byte as it was with
// nothing new beside it, no staged copy is left, and the live database keeps
// its content.
TEST(Restore, FilesFromElsewhereAreRefusedUntouched) {
  BackupDatabases dbs;
  dbs.add_symbol("KEEP");
  const std::string live_before = bytes_of(dbs.user);
  const fs::path real = dbs.dir / "real.db";
  zarn::testing::make_real_database(real);
  const fs::path crafted = dbs.dir / "crafted";
  fs::create_directory(crafted);

  int n = 0;
  for (const auto& c : zarn::testing::crafted_databases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = crafted / (std::to_string(++n) + ".db");
    c.make(real, file);
    const auto before = files_with_bytes(crafted);
    for (const bool restore : {false, true}) {
      const std::string error = error_of([&] {
        if (restore) {
          restore_database(dbs.mgr, dbs.dir.path(), file.string(), dbs.now);
        } else {
          check_backup_file(dbs.mgr, dbs.dir.path(), file.string());
        }
      });
      if (c.damaged) {
        EXPECT_TRUE(error.starts_with("io error: Backup file is damaged (")) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with("): " + file.string())) << error;
      } else {
        EXPECT_EQ(error, "io error: Backup file is not a ZARN Terminal database" +
                             (c.reason.empty() ? std::string() : " (" + c.reason + ")") + ": " +
                             file.string());
      }
      EXPECT_TRUE(files_with_bytes(crafted) == before);
      EXPECT_TRUE(files_starting(dbs.dir.path(), "portfolio.db.").empty());
    }
  }
  // Two GiB of nothing behind a header (sparse): told from its first page.
  fs::create_directory(dbs.dir / "large");
  const fs::path lookalike = dbs.write("large/lookalike.db", std::string("SQLite format 3", 16));
  fs::resize_file(lookalike, std::uintmax_t{2} << 30);
  EXPECT_EQ(
      error_of([&] { restore_database(dbs.mgr, dbs.dir.path(), lookalike.string(), dbs.now); }),
      "io error: Backup file is not a SQLite database: " + lookalike.string());
  EXPECT_EQ(files_starting(dbs.dir / "large", ""), std::vector<std::string>{"lookalike.db"});
  EXPECT_EQ(fs::file_size(lookalike), std::uintmax_t{2} << 30);

  EXPECT_EQ(bytes_of(dbs.user), live_before);
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"KEEP"});
  EXPECT_TRUE(files_starting(dbs.dir.path(), "zarn_pre_restore_").empty());

  // The real database they were made from restores whole.
  restore_database(dbs.mgr, dbs.dir.path(), real.string(), dbs.now);
  EXPECT_EQ(dbs.on_user(trades_in), 200);
}

// A backup rewritten in place while it is restored (a copy or a sync tool
// writing it, here turn by turn with a file whose hidden trigger deletes the
// trades): each restore either refuses or puts in place a file that is
// judged sound and holds no object of the other file.
TEST(Restore, WhatGoesLiveIsWhatWasJudgedWhileTheBackupIsRewritten) {
  BackupDatabases dbs;
  const fs::path real = dbs.dir / "real.db";
  zarn::testing::make_real_database(real);
  const fs::path hostile = dbs.dir / "hostile.db";
  zarn::testing::crafted_databases().front().make(real, hostile);
  const fs::path backup = dbs.dir / "backup.db";
  fs::copy_file(real, backup);
  const std::string good = bytes_of(real);
  const std::string bad = bytes_of(hostile);

  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (bool turn = false; !done; turn = !turn) {
      std::fstream out(backup, std::ios::binary | std::ios::in | std::ios::out);
      out << (turn ? bad : good);
    }
  });
  for (int i = 0; i < 12; ++i) {
    std::string error;
    try {
      restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now);
    } catch (const AppError& e) {
      error = e.what();
    }
    if (!error.empty()) {
      EXPECT_TRUE(error.starts_with("io error: Backup file ")) << error;
      continue;
    }
    EXPECT_TRUE(judge_database_file(dbs.user).sound());
    EXPECT_EQ(dbs.on_user([](zarn::db::Connection& conn) {
      return conn.query_row<std::int64_t>(
          "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name = 'sqlite_evil'", {},
          [](const zarn::db::Row& r) { return r.get_i64(0); });
    }),
              0);
  }
  done = true;
  writer.join();
  // Once the file stands still, it restores.
  fs::copy_file(real, backup, fs::copy_options::overwrite_existing);
  restore_database(dbs.mgr, dbs.dir.path(), backup.string(), dbs.now);
  EXPECT_EQ(dbs.on_user(trades_in), 200);
}

// A backup whose schema reads well but one of whose tables is broken (its
// first page says it is no b-tree page) is refused as damaged, and nothing of
// it goes live: SQLite copies such pages without reading them.
TEST(Restore, ADamagedBackupIsRefused) {
  BackupDatabases dbs;
  dbs.add_symbol("KEEP");
  const std::string live_before = bytes_of(dbs.user);
  const fs::path damaged = dbs.dir / "damaged.db";
  zarn::testing::make_real_database(damaged);
  std::int64_t page_size = 0;
  std::int64_t root = 0;
  {
    zarn::db::Connection conn = zarn::db::Connection::open(damaged.string(), SQLITE_OPEN_READONLY);
    const auto number = [&](const char* sql) {
      return conn.query_row<std::int64_t>(sql, {},
                                          [](const zarn::db::Row& r) { return r.get_i64(0); });
    };
    page_size = number("PRAGMA page_size");
    root = number("SELECT rootpage FROM sqlite_schema WHERE name = 'transactions'");
  }
  ASSERT_GT(root, 1);
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((root - 1) * page_size);
    file.put('\x7f');
  }

  const std::string error =
      error_of([&] { restore_database(dbs.mgr, dbs.dir.path(), damaged.string(), dbs.now); });
  EXPECT_TRUE(error.starts_with("io error: Backup file is damaged (")) << error;
  EXPECT_TRUE(error.ends_with("): " + damaged.string())) << error;
  EXPECT_EQ(bytes_of(dbs.user), live_before);
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"KEEP"});
  EXPECT_TRUE(files_starting(dbs.dir.path(), "zarn_pre_restore_").empty());
}

// A copy of a running program's folder: the latest commits are still in the
// log beside the file, and SQLite reads them with it.
TEST(Restore, ABackupWithItsLogRestoresCompletely) {
  BackupDatabases dbs;
  const fs::path running = dbs.dir / "running";
  const fs::path copied = dbs.dir / "copied";
  fs::create_directory(running);
  fs::create_directory(copied);
  {
    zarn::db::Connection conn = zarn::testing::migrated_database(running / "portfolio.db");
    conn.execute_batch(
        "PRAGMA journal_mode = WAL;"
        "INSERT INTO symbols (symbol, description) VALUES ('LOGGED', 'in the log')");
    for (const char* name : {"portfolio.db", "portfolio.db-wal"}) {
      fs::copy_file(running / name, copied / name);
    }
  }
  ASSERT_GT(fs::file_size(copied / "portfolio.db-wal"), 0u);
  const auto before = files_with_bytes(copied);
  restore_database(dbs.mgr, dbs.dir.path(), (copied / "portfolio.db").string(), dbs.now);
  EXPECT_EQ(dbs.user_symbols(), std::vector<std::string>{"LOGGED"});
  EXPECT_TRUE(files_with_bytes(copied) == before);
}

// Backup, restore and onboarding take the program's clock, as every dated
// command does.
TEST(Backup, StampsComeFromTheProgramsClock) {
  zarn::testing::TableCaller t;
  const auto fixed = std::chrono::system_clock::from_time_t(1741962605);
  t.app.clock = [=] { return fixed; };
  const std::string stamp = backup_stamp(fixed);
  const fs::path backup = t.dbs.dir / ("zarn_backup_" + stamp + ".db");
  EXPECT_EQ(t.call("backup_database", "{}"), "Database backed up to: " + backup.string());
  EXPECT_TRUE(t.call("restore_database",
                     zarn::host::dispatch::Json{{"backupFilePath", backup.string()}}.dump())
                  .get<std::string>()
                  .ends_with("zarn_pre_restore_" + stamp + ".db"));
  t.call("complete_onboarding", "{}");
  EXPECT_EQ(t.dbs.on_user([](zarn::db::Connection& conn) {
    return conn.query_row<std::string>(
        "SELECT value FROM app_state WHERE key = 'onboarding.completed_at'", {},
        [](const zarn::db::Row& r) { return r.get_text(0); });
  }),
            "2025-03-14T14:30:05+00:00");
}
