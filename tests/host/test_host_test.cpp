/*
 * Checks the test host from outside, as a client sees it: exact answers and statuses over HTTP,
 * and the exit code and error output of further processes started on the same data folder. Each
 * test starts its own host on a fresh temporary profile, where the user's database holds USER1 and
 * the demo one DEMO1, so the first symbol read tells which database answered. Within a test the
 * calls build on each other, through the database, the dialog queue or the call log.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "test_host_process.hpp"
#include "zarn/host/db/data_folder_lock.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

// An empty array gives an empty string, so the caller's comparison fails with a readable
// difference. A body that is not JSON, or a row without `symbol`, throws and fails the test.
std::string first_symbol(const std::string& body) {
  const auto rows = nlohmann::json::parse(body);
  return rows.empty() ? "" : rows.at(0).at("symbol").get<std::string>();
}

TEST(TestHost, AnswersCommandsOverHttp) {
  TestHost host;
  EXPECT_EQ(host.ipc("health_check").body, "true");
  // The content type makes the host skip JSON parsing and pass on a bytes payload.
  EXPECT_EQ(host.post("/ipc/health_check", "\x01\x02", "application/octet-stream").body, "true");

  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data").body), "USER1");
  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data", R"({"source":"Portfolio"})").body),
            "USER1");
  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data", R"({"source":"Demo"})").body), "DEMO1");

  const auto refused = host.ipc("init_database", R"({"source":"Demo"})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "\"demo portfolio is read-only\"");
  EXPECT_EQ(host.ipc("init_database").body, "null");

  // Source names are case-sensitive: `demo` is refused and does not fall back to the user's
  // database.
  const auto bad_source = host.ipc("get_portfolio_data", R"({"source":"demo"})");
  EXPECT_EQ(bad_source.status, 400);
  EXPECT_EQ(bad_source.body,
            "\"invalid args `source` for command `get_portfolio_data`: unknown variant `demo`, "
            "expected `Demo` or `Portfolio`\"");

  // The executor does not take a name missing from the command table, which the host turns into
  // 404; a command that ran and failed gives 400.
  const auto unknown = host.ipc("nope");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, "\"Command nope not found\"");
  EXPECT_EQ(host.ipc("Health_check").status, 404);
}

struct Exit {
  int code;
  std::string err;
};

// Runs `command` (our own temporary paths, quoted) with its error output caught.
Exit run_with_errors(const zarn::testing::TempDir& dir, const std::string& command) {
  const auto err = dir / "stderr.txt";
  // The shell truncates the error file on every run, so one folder serves several runs. The call
  // waits for the command to end: a host that was not refused would keep running and hang the test
  // here.
  const int status = std::system((command + " 2>'" + err.string() + "' >/dev/null").c_str());
  std::ifstream in(err);
  return {WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(in), {})};
}

// One running host holds its data folder: a second host and the migration
// tool on it are refused at once, and the database is left as it was.
TEST(TestHost, ASecondWriterOnTheDataFolderIsRefused) {
  TestHost host;
  zarn::testing::TempDir scratch;
  const std::string held =
      zarn::host::data_folder_held_text(host.data_dir(), zarn::host::FolderHolder::Program);
  const std::filesystem::path db = host.data_dir() / "portfolio.db";
  const auto size_before = std::filesystem::file_size(db);

  // Port 0 lets the system pick a free port. A port already taken would also end the host with
  // code 1, and could pass for the refusal.
  const Exit second = run_with_errors(
      scratch, "'" ZARN_TEST_HOST_EXE "' --data-dir '" + host.data_dir().string() + "' --port 0");
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.err, "zarn_test_host: setup failed: " + held + "\n");

  const Exit migrate = run_with_errors(scratch, "'" ZARN_MIGRATE_EXE "' '" + db.string() + "'");
  EXPECT_EQ(migrate.code, 1);
  EXPECT_EQ(migrate.err, "zarn-migrate: " + held + "\n");

  EXPECT_EQ(std::filesystem::file_size(db), size_before);
  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data").body), "USER1");

  // A restore swaps the live file under the host's hold: a second host is
  // refused during and after it alike.
  const std::string backed_up = nlohmann::json::parse(host.ipc("backup_database").body);
  // The answer is a sentence ending in an absolute path, so the path starts at the first slash:
  // "Database backed up to: /tmp/x" gives "/tmp/x".
  const std::string backup = backed_up.substr(backed_up.find('/'));
  const auto restored =
      host.ipc("restore_database", nlohmann::json{{"backupFilePath", backup}}.dump());
  EXPECT_EQ(restored.status, 200) << restored.body;
  EXPECT_EQ(run_with_errors(scratch, "'" ZARN_TEST_HOST_EXE "' --data-dir '" +
                                         host.data_dir().string() + "' --port 0")
                .code,
            1);
  // The backup was taken while the database held USER1, so the restored file must show it again,
  // through the host that kept running.
  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data").body), "USER1");
}

TEST(TestHost, QueuedDialogAnswersAndCallLog) {
  TestHost host;
  EXPECT_EQ(host.post("/__test/dialog", R"(["/tmp/a.csv","/tmp/b.csv"])").status, 200);
  EXPECT_EQ(host.ipc("plugin:dialog|open", R"({"options":{}})").body,
            R"(["/tmp/a.csv","/tmp/b.csv"])");
  // The one queued answer was used up by the call before, and an empty queue answers null.
  EXPECT_EQ(host.ipc("plugin:dialog|open").body, "null");
  host.ipc("health_check");
  // Both dialog calls are listed because the host logs a name before it looks at it. Queuing the
  // answer goes through another route and leaves no entry.
  EXPECT_EQ(host.get("/__test/calls").body,
            R"(["plugin:dialog|open","plugin:dialog|open","health_check"])");
}

TEST(TestHost, BytesThatAreNotUtf8NeverFailAnAnswer) {
  // A data folder named in Latin-1: the backup is written, and so is its answer.
  TestHost host(TestHost::UserDb::Seeded, {}, "caf\xE9");
  const auto backup = host.ipc("backup_database");
  EXPECT_EQ(backup.status, 200) << backup.body;
  EXPECT_TRUE(backup.body.starts_with("\"Database backed up to: /")) << backup.body;
  // The byte E9 alone is not valid UTF-8, so the answer carries the replacement character U+FFFD,
  // bytes EF BF BD, in its place.
  EXPECT_NE(backup.body.find("/caf\xEF\xBF\xBD/zarn_backup_"), std::string::npos) << backup.body;

  // The server decodes %FF to a single byte that names no command. It is logged all the same, so
  // the call list must also replace it to stay valid JSON.
  EXPECT_EQ(host.ipc("%FF").status, 404);
  EXPECT_EQ(host.get("/__test/calls").body, "[\"backup_database\",\"\xEF\xBF\xBD\"]");
}

TEST(TestHost, CatalogCommandsOfEveryFamily) {
  TestHost host;
  // The profile holds USER1, so start-up seeded the default categories.
  EXPECT_EQ(host.ipc("create_category", R"({"name":" Growth "})").body,
            R"(["Alternatives","Cash & Cash Equivalents","Fixed Income","Growth",)"
            R"("International Equity","U.S. Equity"])");
  // The symbol is sent in lower case and comes back in upper case, as the database holds it.
  EXPECT_EQ(host.ipc("add_cashlike_inclusion", R"({"symbol":"user1"})").body, R"(["USER1"])");
  const auto refused = host.ipc("add_cashlike_inclusion", R"({"symbol":"user1","source":"Demo"})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "\"demo portfolio is read-only\"");
  EXPECT_EQ(
      host.ipc("set_account_alias", R"({"input":{"account_id":"Z1","display_name":"IRA"}})").body,
      "null");
  EXPECT_EQ(nlohmann::json::parse(host.ipc("list_account_aliases").body).at(0).at("display_name"),
            "IRA");
  EXPECT_EQ(host.ipc("update_market_data_fields",
                     R"({"updates":[{"symbol":"USER1","current_price":12.5}]})")
                .body,
            R"({"total_updated":1,"successful":1,"failed":0,)"
            R"("message":"Successfully updated 1 market data records"})");

  zarn::testing::TempDir files;
  const auto yields = files / "yields.csv";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // host reads it.
  std::ofstream(yields) << "Symbol,Description,30-day SEC yield,12-month yield\nUSER1,U,1%,2%\n";
  // USER1 got a market price from the update above, so its row counts as updated and none as
  // inserted.
  EXPECT_EQ(host.ipc("import_yields_from_csv",
                     nlohmann::json({{"yieldsCsvPath", yields.string()}}).dump())
                .body,
            R"({"categories_updated":0,"market_data_inserted":0,"market_data_updated":1,)"
            R"("skipped":0})");
}

}  // namespace
