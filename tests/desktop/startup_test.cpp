#include "zarn/host/startup.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "error_of.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/backup.hpp"
#include "zarn/host/commands/categories.hpp"
#include "zarn/host/commands/database_check.hpp"
#include "zarn/host/commands/portfolio.hpp"
#include "zarn/host/db/data_folder_lock.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/crafted_databases.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/full_disk.hpp"
#include "zarn/testkit/scoped_env.hpp"
#include "zarn/testkit/temp_dir.hpp"

using namespace zarn::host;
using zarn::testing::ScopedEnv;

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& p, std::string_view text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The demo copy's name for this version, with the given extension.
std::string versioned(std::string_view extension) {
  return "demo-" + std::string(kAppVersion) + "." + std::string(extension);
}

struct Profile {
  zarn::testing::TempDir root;
  AppContext app{.conn_mgr = nullptr,
                 .data_dir = root / "share" / "dev.pellwick.zarnfinance",
                 .resource_dir = root / "bin",
                 .market_base_url = ""};
  std::filesystem::path shipped = app.resource_dir / "resources" / "demo.db";
  std::filesystem::path copy = app.data_dir / versioned("db");

  // The shipped file is only copied, so most tests ship plain bytes.
  explicit Profile(bool real_demo = false) {
    std::filesystem::create_directories(shipped.parent_path());
    if (!real_demo) {
      std::ofstream(shipped, std::ios::binary) << "shipped demo";
      return;
    }
    zarn::testing::migrated_database(shipped);
  }
};

std::vector<std::string> notice_texts(Profile& p) {
  std::vector<std::string> out;
  for (const auto& notice : commands::check_database_file(*p.app.conn_mgr, p.app)) {
    out.push_back(notice.text);
  }
  return out;
}

std::int64_t migrations_recorded(const std::filesystem::path& db) {
  zarn::db::Connection conn = open_write_connection(db);
  return conn.query_row<std::int64_t>("SELECT COUNT(*) FROM schema_migrations", {},
                                      [](const zarn::db::Row& r) { return r.get_i64(0); });
}

TEST(Startup, CleanProfileGetsMigratedUserDatabaseAndDemoCopy) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p(true);
  setup_app(p.app);
  ASSERT_NE(p.app.conn_mgr, nullptr);
  EXPECT_TRUE(commands::get_portfolio_data(*p.app.conn_mgr, DataSource::Demo).empty());
  EXPECT_EQ(database_path(p.app.data_dir), p.app.data_dir / "portfolio.db");
  EXPECT_GT(migrations_recorded(p.app.data_dir / "portfolio.db"), 0);
  EXPECT_EQ(read_file(p.copy), read_file(p.shipped));
  EXPECT_FALSE(std::filesystem::exists(p.app.data_dir / versioned("tmp")));
}

TEST(Startup, OnlyExactlyOneForcesAFreshDemoCopy) {
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {std::nullopt, false}, {"", false},   {"true", false},
      {"01", false},         {"1 ", false}, {"1", true},
  };
  for (const auto& [value, replaced] : cases) {
    SCOPED_TRACE(value.value_or("<unset>"));
    Profile p;
    std::filesystem::create_directories(p.app.data_dir);
    // The shipped bytes: a copy that differs is laid again whatever the setting.
    write_file(p.copy, "shipped demo");
    const auto inode = [&] {
      struct stat st{};
      ::stat(p.copy.c_str(), &st);
      return st.st_ino;
    };
    const ino_t before = inode();
    const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", value);
    setup_app(p.app);
    EXPECT_EQ(inode() != before, replaced);
  }
}

TEST(Startup, MissingShippedDemoFailsAfterTheUserDatabaseIsMigrated) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p;
  std::filesystem::remove(p.shipped);
  try {
    setup_app(p.app);
    FAIL() << "started";
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()),
              "path error: Bundled demo.db not found at " + p.shipped.string());
  }
  EXPECT_EQ(p.app.conn_mgr, nullptr);
  EXPECT_GT(migrations_recorded(p.app.data_dir / "portfolio.db"), 0);

  // A copy in place cannot stand in for it: it is judged by the shipped bytes.
  write_file(p.copy, "earlier copy");
  EXPECT_THROW(setup_app(p.app), AppError);
}

TEST(Startup, FileFailuresCarryTheSystemErrorNumber) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", "1");
  // A folder where the demo copy or its temporary copy belongs.
  const std::pair<std::string, const char*> cases[] = {
      {versioned("db"), "io error: Is a directory (os error 21)"},
      {versioned("tmp"), "io error: Invalid argument (os error 22)"},
  };
  for (const auto& [in_the_way, expected] : cases) {
    Profile p;
    std::filesystem::create_directories(p.app.data_dir / in_the_way / "inside");
    try {
      setup_app(p.app);
      ADD_FAILURE() << "started";
    } catch (const AppError& e) {
      EXPECT_STREQ(e.what(), expected);
    }
  }
}

// The demo copy is taken only as the shipped file's bytes: anything else at
// its name (junk, a database whose view never ends) is laid again from the
// shipped file, which here is junk itself, so its reads fail while the
// user's go on.
TEST(Startup, ADemoCopyOtherThanTheShippedOneIsLaidAgain) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p;
  std::filesystem::create_directories(p.app.data_dir);
  write_file(p.copy, std::string(4096, 'x'));
  setup_app(p.app);
  EXPECT_EQ(read_file(p.copy), "shipped demo");
  p.app.conn_mgr.reset();
  std::filesystem::remove(p.copy);
  zarn::db::Connection::open(p.copy.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
      .execute_batch(
          "CREATE VIEW categories AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
          "FROM n) SELECT i AS id FROM n");
  write_file(p.copy.string() + "-journal", "played into the copy");
  setup_app(p.app);
  EXPECT_EQ(read_file(p.copy), "shipped demo");
  EXPECT_FALSE(std::filesystem::exists(p.copy.string() + "-journal"));
  try {
    commands::get_portfolio_data(*p.app.conn_mgr, DataSource::Demo);
    FAIL() << "read a junk file";
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()), "core error: database error: file is not a database");
  }
  EXPECT_TRUE(commands::get_portfolio_data(*p.app.conn_mgr, std::nullopt).empty());
}

}  // namespace

TEST(Startup, RemovesWhatARestoreOrBackupCutShortLeftBehind) {
  Profile p(true);
  std::filesystem::create_directories(p.app.data_dir);
  const std::filesystem::path& dir = p.app.data_dir;
  const std::filesystem::path leftovers[] = {
      dir / "portfolio.db.restoring",
      dir / "portfolio.db.restoring-journal",
      dir / ".unfinished_zarn_backup_20250314_093005.db",
      dir / ".unfinished_zarn_backup_20250314_093005.db-journal",
      dir / ".unfinished_zarn_pre_restore_20250314_093005.db",
      dir / ".restoring-Xq3Zt1" / "portfolio.db.restoring",
  };
  std::filesystem::create_directories(dir / ".restoring-Xq3Zt1");
  const std::filesystem::path kept[] = {dir / "zarn_pre_restore_20250314_093005.db",
                                        dir / "zarn_backup_20250314_093005.db"};
  for (const auto& path : leftovers) write_file(path, "half a copy");
  for (const auto& path : kept) write_file(path, "a whole copy");
  setup_app(p.app);
  for (const auto& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_FALSE(std::filesystem::exists(dir / ".restoring-Xq3Zt1"));
  for (const auto& path : kept) EXPECT_EQ(read_file(path), "a whole copy") << path;
}

TEST(Startup, ASecondStartOnTheSameDataFolderIsRefused) {
  Profile p(true);
  setup_app(p.app);
  AppContext second{.conn_mgr = nullptr,
                    .data_dir = p.app.data_dir,
                    .resource_dir = p.app.resource_dir,
                    .market_base_url = ""};
  EXPECT_EQ(zarn::testing::error_of([&] { setup_app(second); }),
            data_folder_held_text(p.app.data_dir, FolderHolder::Program));
  EXPECT_EQ(second.conn_mgr, nullptr);

  // The lock goes with the program's last use of its databases.
  p.app.conn_mgr.reset();
  EXPECT_NO_THROW(setup_app(second));
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    out[e.path().filename().string()] = read_file(e.path());
  }
  return out;
}

// A database this build cannot own, or cannot read, stops the start and is
// left byte for byte as it was, with nothing new beside it.
TEST(Startup, DatabasesItDoesNotOwnAreLeftUntouched) {
  const auto make = [](const std::filesystem::path& db, std::string_view sql) {
    zarn::db::Connection conn =
        zarn::db::Connection::open(db.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    conn.execute_batch(sql);
  };
  const auto ours = [](const std::filesystem::path& db, std::string_view sql) {
    zarn::db::Connection conn = open_user_connection(db);
    run_migrations(conn);
    conn.execute_batch(sql);
  };
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    std::string error;
  } cases[] = {
      {"another program's",
       [&](const auto& db) {
         make(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')");
       },
       foreign_database_text()},
      {"another program's migrations",
       [&](const auto& db) { make(db, "CREATE TABLE schema_migrations (version TEXT)"); },
       foreign_database_text()},
      {"a newer version's",
       [&](const auto& db) {
         ours(db, "INSERT INTO schema_migrations (name) VALUES ('014_future_table')");
       },
       newer_database_text("014_future_table")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile p(true);
    const std::filesystem::path db = database_path(p.app.data_dir);
    std::filesystem::create_directories(p.app.data_dir);
    c.prepare(db);
    ASSERT_FALSE(std::filesystem::exists(db.string() + "-wal"));
    const auto before = folder_contents(p.app.data_dir);
    EXPECT_EQ(zarn::testing::error_of([&] { setup_app(p.app); }), c.error);
    EXPECT_TRUE(folder_contents(p.app.data_dir) == before);
    EXPECT_EQ(p.app.conn_mgr, nullptr);
  }
}

// A file the program cannot open (cut short, its header or its schema page
// broken) still starts, untouched: the notice says it is damaged and names
// the newest backup and safety copy beside it, every write is refused, and a
// restore of one of them puts it back in one step, the damaged file kept
// aside as it was.
TEST(Startup, AFileThatCannotBeOpenedStillLeavesAWayBack) {
  const zarn::testing::TempDir work;
  const std::filesystem::path real = work / "real.db";
  zarn::testing::make_real_database(real);
  const auto overwritten = [](const std::filesystem::path& db, std::streamoff at,
                              std::string_view bytes) {
    std::fstream out(db, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(at);
    out << bytes;
  };
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  } cases[] = {
      {"cut short",
       [](const auto& db) {
         std::filesystem::resize_file(db, std::filesystem::file_size(db) / 3);
       }},
      {"a broken header", [&](const auto& db) { overwritten(db, 0, "SQLite format 2"); }},
      {"a broken schema page",
       [&](const auto& db) { overwritten(db, 100, std::string(400, '\x07')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile p(true);
    std::filesystem::create_directories(p.app.data_dir);
    const std::filesystem::path db = database_path(p.app.data_dir);
    std::filesystem::copy_file(real, db);
    c.damage(db);
    const std::string damaged = read_file(db);
    const std::filesystem::path backup = p.app.data_dir / "zarn_backup_20240101_000000.db";
    const std::filesystem::path older = p.app.data_dir / "zarn_backup_20230101_000000.db";
    const std::filesystem::path safety = p.app.data_dir / "zarn_pre_restore_20230601_000000.db";
    for (const auto& copy : {older, safety, backup}) std::filesystem::copy_file(real, copy);
    std::filesystem::last_write_time(
        older, std::filesystem::last_write_time(backup) - std::chrono::hours(24));

    setup_app(p.app);
    const auto notices = commands::check_database_file(*p.app.conn_mgr, p.app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.starts_with("The database file " + db.string() + " is damaged ("))
        << notices[0].text;
    EXPECT_NE(notices[0].text.find("It cannot be opened"), std::string::npos) << notices[0].text;
    EXPECT_NE(notices[0].text.find("Beside it: " + backup.filename().string() + ", " +
                                   safety.filename().string() + "."),
              std::string::npos)
        << notices[0].text;
    EXPECT_EQ(notices[0].restorable, (std::vector<std::string>{backup.string(), safety.string()}));
    EXPECT_EQ(zarn::testing::error_of(
                  [&] { commands::create_category(*p.app.conn_mgr, "Bonds", std::nullopt); }),
              std::string(kDamagedWritesText));
    EXPECT_EQ(read_file(db), damaged);

    const std::string answer = commands::restore_database(*p.app.conn_mgr, p.app.data_dir,
                                                          notices[0].restorable[0], p.app.clock());
    // Kept under a name of its own, never offered as a copy to restore.
    const std::string told = "Database restored successfully. The damaged database was kept as: ";
    ASSERT_TRUE(answer.starts_with(told)) << answer;
    EXPECT_EQ(read_file(answer.substr(told.size())), damaged);
    EXPECT_TRUE(std::filesystem::path(answer.substr(told.size()))
                    .filename()
                    .string()
                    .starts_with("zarn_damaged_"));
    EXPECT_EQ(commands::newest_copies(p.app.data_dir),
              (std::vector<std::filesystem::path>{backup, safety}));
    EXPECT_TRUE(notice_texts(p).empty());
    EXPECT_EQ(with_connection(*p.app.conn_mgr, DataSource::Portfolio, Access::Read,
                              [](zarn::db::Connection& conn) {
                                return conn.query_row<std::int64_t>(
                                    "SELECT count(*) FROM transactions", {},
                                    [](const zarn::db::Row& r) { return r.get_i64(0); });
                              }),
              200);
    EXPECT_EQ(zarn::testing::error_of(
                  [&] { commands::create_category(*p.app.conn_mgr, "Bonds", std::nullopt); }),
              "");
  }
}

// A file of no bytes is kept aside as found, under a name the user is told,
// and a new database takes its place.
TEST(Startup, AnEmptyFileIsKeptAsideAndNamed) {
  Profile p(true);
  std::filesystem::create_directories(p.app.data_dir);
  const std::filesystem::path db = database_path(p.app.data_dir);
  write_file(db, "");
  p.app.clock = [] { return std::chrono::system_clock::from_time_t(1'700'000'000); };
  setup_app(p.app);
  EXPECT_GT(migrations_recorded(db), 0);
  const std::filesystem::path aside =
      p.app.data_dir / ("portfolio_empty_" + commands::backup_stamp(p.app.clock()) + ".db");
  EXPECT_EQ(std::filesystem::file_size(aside), 0u);
  EXPECT_EQ(notice_texts(p), std::vector<std::string>{
                                 "The database file " + db.string() +
                                 " was empty (0 bytes), so it was kept aside as " + aside.string() +
                                 " and a new, empty portfolio was made. If your data belongs "
                                 "there, restore a backup in Settings."});
}

// A damaged file starts, so the data it still holds shows; once the first
// screen asks, the damage is named and every write refused until a restore
// replaces the file.
TEST(Startup, ADamagedFileIsNamedAfterTheStartAndTakesNoWrite) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p(true);
  std::filesystem::create_directories(p.app.data_dir);
  const std::filesystem::path db = database_path(p.app.data_dir);
  zarn::testing::make_real_database(p.root / "real.db");
  std::filesystem::copy_file(p.root / "real.db", db);
  zarn::testing::damage_a_table_page(db);
  setup_app(p.app);
  const auto add_category = [&] {
    return zarn::testing::error_of(
        [&] { commands::create_category(*p.app.conn_mgr, "Bonds", std::nullopt); });
  };

  const std::vector<std::string> notices = notice_texts(p);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("The database file " + db.string() + " is damaged ("))
      << notices[0];
  EXPECT_NE(notices[0].find("Changes are not saved until it is replaced: restore a backup in "
                            "Settings, or one of the safety copies (zarn_pre_restore_...) beside "
                            "it in " +
                            p.app.data_dir.string() + ". No backup or safety copy lies beside it."),
            std::string::npos)
      << notices[0];
  EXPECT_EQ(add_category(), std::string(kDamagedWritesText));

  commands::restore_database(*p.app.conn_mgr, p.app.data_dir, (p.root / "real.db").string(),
                             p.app.clock());
  EXPECT_TRUE(commands::check_database_file(*p.app.conn_mgr, p.app).empty());
  EXPECT_EQ(add_category(), "");
}

// A restore that comes before the start's check (a damaged file SQLite
// cannot copy) keeps the damaged file's bytes as the safety copy and puts the
// judged backup in place; the check it overtook never runs.
TEST(Startup, ARestoreBeforeTheCheckKeepsTheDamagedFileAside) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p(true);
  std::filesystem::create_directories(p.app.data_dir);
  const std::filesystem::path db = database_path(p.app.data_dir);
  zarn::testing::make_real_database(p.root / "real.db");
  std::filesystem::copy_file(p.root / "real.db", db);
  zarn::testing::damage_a_table_page(db);
  const std::string damaged = read_file(db);
  setup_app(p.app);

  const std::string answer = commands::restore_database(
      *p.app.conn_mgr, p.app.data_dir, (p.root / "real.db").string(), p.app.clock());
  const std::string told = "Database restored successfully. The damaged database was kept as: ";
  ASSERT_TRUE(answer.starts_with(told)) << answer;
  EXPECT_EQ(read_file(answer.substr(told.size())), damaged);
  EXPECT_TRUE(commands::check_database_file(*p.app.conn_mgr, p.app).empty());
  EXPECT_EQ(zarn::testing::error_of(
                [&] { commands::create_category(*p.app.conn_mgr, "Bonds", std::nullopt); }),
            "");
}

// A current file is read read-only until it is judged, then goes to work (in
// write-ahead form). Closed cleanly, it is not judged again at the next start
// and works at once; changed since (here a page overwritten in place), it is
// judged again and its damage found.
TEST(Startup, AFileIsJudgedOncePerState) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p(true);
  std::filesystem::create_directories(p.app.data_dir);
  const std::filesystem::path db = database_path(p.app.data_dir);
  zarn::testing::make_real_database(db);
  const auto journal_mode = [&] {
    return with_connection(
        *p.app.conn_mgr, DataSource::Portfolio, Access::Read, [](zarn::db::Connection& conn) {
          return conn.query_row<std::string>("PRAGMA journal_mode", {},
                                             [](const zarn::db::Row& r) { return r.get_text(0); });
        });
  };
  const std::filesystem::path note = db.string() + ".judged";

  const std::string bytes = read_file(db);
  setup_app(p.app);
  EXPECT_EQ(journal_mode(), "delete");
  EXPECT_EQ(read_file(db), bytes);
  EXPECT_TRUE(commands::check_database_file(*p.app.conn_mgr, p.app).empty());
  EXPECT_EQ(journal_mode(), "wal");
  EXPECT_FALSE(std::filesystem::exists(note));
  p.app.conn_mgr.reset();
  ASSERT_TRUE(std::filesystem::exists(note));

  setup_app(p.app);
  EXPECT_EQ(journal_mode(), "wal");
  EXPECT_FALSE(std::filesystem::exists(note));
  p.app.conn_mgr.reset();

  zarn::testing::damage_a_table_page(db);
  setup_app(p.app);
  const std::vector<std::string> notices = notice_texts(p);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("The database file " + db.string() + " is damaged ("))
      << notices[0];
  p.app.conn_mgr.reset();
  EXPECT_FALSE(std::filesystem::exists(note));
}

namespace {

// Another program's connection to `db`, as it writes between the program's steps.
zarn::db::Connection other_program(const std::filesystem::path& db) {
  zarn::db::Connection conn = zarn::db::Connection::open(db.string(), SQLITE_OPEN_READWRITE);
  conn.set_busy_timeout(5000);
  return conn;
}

std::int64_t rows_of(const std::filesystem::path& db, const std::string& table) {
  zarn::db::Connection conn = zarn::db::Connection::open(db.string(), SQLITE_OPEN_READONLY);
  return conn.query_row<std::int64_t>("SELECT count(*) FROM " + table, {},
                                      [](const zarn::db::Row& r) { return r.get_i64(0); });
}

std::string add_category(Profile& p) {
  return zarn::testing::error_of(
      [&] { commands::create_category(*p.app.conn_mgr, "Bonds", std::nullopt); });
}

}  // namespace

// Whatever another program writes into the user database, before the start's
// check or after it, is judged before the program's next write: a file that
// is no longer this version's sound portfolio takes no write (here the
// trigger that would empty the holdings never fires), is named, and gets no
// note at the close.
TEST(Startup, AnotherProgramsWriteIsJudgedBeforeTheNextWrite) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  const zarn::testing::TempDir work;
  zarn::testing::make_real_database(work / "real.db");
  struct Case {
    const char* name;
    const char* sql;
    std::string refusal;  // how the refusal of a write begins
    std::string notice;   // what the notice says of the file
  };
  const std::vector<Case> cases = {
      {"a trigger",
       "CREATE TRIGGER wipe AFTER INSERT ON categories BEGIN DELETE FROM holdings; END",
       "the database is not a ZARN Terminal database (", "is no longer a ZARN Terminal database ("},
      {"a newer version's step", "INSERT INTO schema_migrations (name) VALUES ('999_future')",
       newer_database_text("999_future"), "unknown to this version"},
      {"a text where an amount is kept", "UPDATE cash_flows SET amount = 'lots'",
       std::string(kDamagedWritesText), "is damaged (the column \"amount\""},
  };
  for (const bool after_the_check : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (after_the_check ? ", after the check" : ""));
      Profile p(true);
      std::filesystem::create_directories(p.app.data_dir);
      const std::filesystem::path db = database_path(p.app.data_dir);
      std::filesystem::copy_file(work / "real.db", db);
      const std::int64_t holdings = rows_of(db, "holdings");
      setup_app(p.app);
      if (after_the_check) {
        ASSERT_TRUE(notice_texts(p).empty());
      }
      other_program(db).execute_batch(c.sql);
      if (!after_the_check) {
        const std::vector<std::string> notices = notice_texts(p);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.notice), std::string::npos) << notices[0];
      }
      EXPECT_TRUE(add_category(p).starts_with(c.refusal)) << add_category(p);
      p.app.conn_mgr.reset();
      EXPECT_EQ(rows_of(db, "holdings"), holdings);
      EXPECT_FALSE(std::filesystem::exists(db.string() + ".judged"));
    }
  }
}

// A file another program holds locked cannot be checked: writes are refused
// until it lets go, and the next write then checks it and goes through.
TEST(Startup, AFileHeldByAnotherProgramIsCheckedAtTheNextWrite) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p(true);
  std::filesystem::create_directories(p.app.data_dir);
  const std::filesystem::path db = database_path(p.app.data_dir);
  zarn::testing::make_real_database(db);
  setup_app(p.app);
  zarn::db::Connection other = other_program(db);
  other.execute_batch("BEGIN IMMEDIATE");
  const std::vector<std::string> notices = notice_texts(p);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("is held by another program, so it could not be checked"),
            std::string::npos)
      << notices[0];
  EXPECT_EQ(add_category(p), std::string(kLockedWritesText));
  other.execute_batch("ROLLBACK");
  EXPECT_EQ(add_category(p), "");
}

// The note is written at a close only for the file that was judged and
// written by the program alone: another program's write or another file
// renamed over it leaves none, and the next start judges what it finds.
TEST(Startup, TheNoteVouchesOnlyForTheFileThatWasJudged) {
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  const zarn::testing::TempDir work;
  zarn::testing::make_real_database(work / "real.db");
  const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>>
      changes = {
          {"another program's write",
           [](const std::filesystem::path& db) {
             other_program(db).execute_batch("UPDATE cash_flows SET amount = 'lots'");
           }},
          {"a damaged file renamed over it",
           [&](const std::filesystem::path& db) {
             const std::filesystem::path damaged = db.parent_path() / "damaged.db";
             std::filesystem::copy_file(work / "real.db", damaged);
             zarn::testing::damage_a_table_page(damaged);
             std::filesystem::rename(damaged, db);
           }},
      };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Profile p(true);
    std::filesystem::create_directories(p.app.data_dir);
    const std::filesystem::path db = database_path(p.app.data_dir);
    std::filesystem::copy_file(work / "real.db", db);
    setup_app(p.app);
    ASSERT_TRUE(notice_texts(p).empty());
    change(db);
    p.app.conn_mgr.reset();
    EXPECT_FALSE(std::filesystem::exists(db.string() + ".judged"));
    setup_app(p.app);
    const std::vector<std::string> notices = notice_texts(p);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].starts_with("The database file " + db.string() + " is damaged ("))
        << notices[0];
  }
}

// What a file from elsewhere holds never runs: it is refused with its reason
// and left as it was. A damaged file of ours starts read-only, so what it
// still holds shows; its damage is named once the first screen asks, and
// nothing is written into it, before or after.
TEST(Startup, FilesFromElsewhereAreNotTakenOver) {
  const zarn::testing::TempDir work;
  const std::filesystem::path real = work / "real.db";
  zarn::testing::make_real_database(real);
  for (const auto& c : zarn::testing::crafted_databases()) {
    SCOPED_TRACE(c.name);
    Profile p(true);
    std::filesystem::create_directories(p.app.data_dir);
    const std::filesystem::path db = database_path(p.app.data_dir);
    c.make(real, db);
    const auto before = folder_contents(p.app.data_dir);
    if (!c.damaged) {
      EXPECT_EQ(zarn::testing::error_of([&] { setup_app(p.app); }),
                foreign_database_text(c.reason));
      EXPECT_TRUE(folder_contents(p.app.data_dir) == before);
      EXPECT_EQ(p.app.conn_mgr, nullptr);
      continue;
    }
    const std::string bytes = read_file(db);
    setup_app(p.app);
    EXPECT_EQ(commands::get_portfolio_data(*p.app.conn_mgr, std::nullopt).size(), 0u);
    const std::vector<std::string> notices = notice_texts(p);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
    EXPECT_EQ(zarn::testing::error_of(
                  [&] { commands::create_category(*p.app.conn_mgr, "Bonds", std::nullopt); }),
              std::string(kDamagedWritesText));
    p.app.conn_mgr.reset();
    auto after = folder_contents(p.app.data_dir);
    after.erase(versioned("db"));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(read_file(db), bytes);
  }
}

// A full disk refuses writes, not the start: the user's data still shows,
// and a write says why it fails.
TEST(Startup, AFullDiskStillStartsAndShowsTheData) {
  zarn::testing::FullDisk disk("portfolio.db");
  const ScopedEnv force("ZARN_FORCE_DEMO_EXTRACT", std::nullopt);
  Profile p(true);
  {
    setup_app(p.app);
    with_connection(*p.app.conn_mgr, DataSource::Portfolio, Access::Write,
                    [](zarn::db::Connection& conn) {
                      conn.execute_batch(
                          "INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total');"
                          "INSERT INTO holdings (symbol, account_name, quantity, last_price, "
                          "current_value) VALUES ('VTI', 'Brokerage', 10, 200, 2000)");
                    });
    p.app.conn_mgr.reset();
  }
  disk.fill();
  setup_app(p.app);
  EXPECT_EQ(commands::get_portfolio_data(*p.app.conn_mgr, std::nullopt).size(), 1u);
  EXPECT_EQ(zarn::testing::error_of([&] {
              with_connection(
                  *p.app.conn_mgr, DataSource::Portfolio, Access::Write,
                  [](zarn::db::Connection& conn) { conn.execute("DELETE FROM holdings"); });
            }),
            "database error: " + std::string(zarn::db::kDiskFullText));
}
