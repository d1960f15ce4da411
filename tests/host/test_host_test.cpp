#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "db/connection_manager.hpp"
#include "db/migrations.hpp"
#include "temp_dir.hpp"

extern char** environ;

namespace {

void make_database(const std::filesystem::path& path, const std::string& symbol) {
  zarn::db::Connection conn = zarn::host::open_write_connection(path);
  zarn::host::run_migrations(conn);
  conn.execute("INSERT INTO symbols (symbol, description) VALUES (?1, ?2)",
               {symbol, symbol + " Fund"});
  conn.execute(
      "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
      "VALUES (?1, 'Brokerage', 2, 50)",
      {symbol});
}

// The test host started on an ephemeral port over a fresh profile.
class TestHost {
 public:
  TestHost() {
    make_database(resources_ / "resources" / "demo.db", "DEMO1");
    make_database(data_ / "portfolio.db", "USER1");
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string data = data_.path().string();
    const std::string resources = resources_.path().string();
    const char* argv[] = {ZARN_TEST_HOST_EXE, "--data-dir", data.c_str(), "--resource-dir",
                          resources.c_str(),  "--port",     "0",          nullptr};
    const int err = posix_spawn(&pid_, ZARN_TEST_HOST_EXE, &actions, nullptr,
                                const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) throw std::runtime_error("spawn");
    FILE* out = fdopen(fds[0], "r");
    char line[256] = {};
    if (fgets(line, sizeof line, out) == nullptr) throw std::runtime_error("no first line");
    fclose(out);
    first_line_ = line;
    const std::string prefix = "listening http://127.0.0.1:";
    if (!first_line_.starts_with(prefix)) throw std::runtime_error("first line: " + first_line_);
    port_ = std::stoi(first_line_.substr(prefix.size()));
  }
  ~TestHost() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  struct Reply {
    int status;
    std::string body;
  };
  Reply post(const std::string& path, const std::string& body,
             const char* content_type = "application/json") {
    httplib::Client client("127.0.0.1", port_);
    const auto res = client.Post(path, body, content_type);
    if (!res) return {0, ""};
    return {res->status, res->body};
  }
  Reply ipc(const std::string& command, const std::string& body = "{}") {
    return post("/ipc/" + command, body);
  }
  Reply get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    const auto res = client.Get(path);
    return res ? Reply{res->status, res->body} : Reply{0, ""};
  }

 private:
  zarn::testing::TempDir data_;
  zarn::testing::TempDir resources_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string first_line_;
};

std::string first_symbol(const std::string& body) {
  const auto rows = nlohmann::json::parse(body);
  return rows.empty() ? "" : rows.at(0).at("symbol").get<std::string>();
}

TEST(TestHost, AnswersCommandsOverHttp) {
  TestHost host;
  EXPECT_EQ(host.ipc("health_check").body, "true");
  EXPECT_EQ(host.post("/ipc/health_check", "\x01\x02", "application/octet-stream").body, "true");

  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data").body), "USER1");
  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data", R"({"source":"Portfolio"})").body),
            "USER1");
  EXPECT_EQ(first_symbol(host.ipc("get_portfolio_data", R"({"source":"Demo"})").body), "DEMO1");

  const auto refused = host.ipc("init_database", R"({"source":"Demo"})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "\"demo portfolio is read-only\"");
  EXPECT_EQ(host.ipc("init_database").body, "null");

  const auto bad_source = host.ipc("get_portfolio_data", R"({"source":"demo"})");
  EXPECT_EQ(bad_source.status, 400);
  EXPECT_EQ(bad_source.body,
            "\"invalid args `source` for command `get_portfolio_data`: unknown variant `demo`, "
            "expected `Demo` or `Portfolio`\"");

  const auto unknown = host.ipc("nope");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, "\"Command nope not found\"");
  EXPECT_EQ(host.ipc("Health_check").status, 404);
}

TEST(TestHost, QueuedDialogAnswersAndCallLog) {
  TestHost host;
  EXPECT_EQ(host.post("/__test/dialog", R"(["/tmp/a.csv","/tmp/b.csv"])").status, 200);
  EXPECT_EQ(host.ipc("plugin:dialog|open", R"({"options":{}})").body,
            R"(["/tmp/a.csv","/tmp/b.csv"])");
  EXPECT_EQ(host.ipc("plugin:dialog|open").body, "null");
  host.ipc("health_check");
  EXPECT_EQ(host.get("/__test/calls").body,
            R"(["plugin:dialog|open","plugin:dialog|open","health_check"])");
}

TEST(TestHost, CatalogCommandsOfEveryFamily) {
  TestHost host;
  EXPECT_EQ(host.ipc("create_category", R"({"name":" Growth "})").body, R"(["Growth"])");
  EXPECT_EQ(host.ipc("add_cashlike_inclusion", R"({"symbol":"user1"})").body, R"(["USER1"])");
  const auto refused = host.ipc("add_cashlike_inclusion", R"({"symbol":"user1","source":"Demo"})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "\"demo portfolio is read-only\"");
  EXPECT_EQ(host.ipc("set_account_alias", R"({"input":{"account_id":"Z1","display_name":"IRA"}})")
                .body,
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
  std::ofstream(yields) << "Symbol,Description,30-day SEC yield,12-month yield\nUSER1,U,1%,2%\n";
  EXPECT_EQ(host.ipc("import_yields_from_csv",
                     nlohmann::json({{"yieldsCsvPath", yields.string()}}).dump())
                .body,
            R"({"categories_updated":0,"market_data_inserted":0,"market_data_updated":1,)"
            R"("skipped":0})");
}

}  // namespace
