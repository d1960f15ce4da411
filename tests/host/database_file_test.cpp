#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>

#include "test_host_process.hpp"

namespace {

std::string symbol_first(const std::string& body) {
  const auto rows = nlohmann::json::parse(body);
  return rows.empty() ? "" : rows.at(0).at("symbol").get<std::string>();
}

// Another program's connection to `db`, as it writes between the host's steps.
zarn::db::Connection another_program(const std::filesystem::path& db) {
  zarn::db::Connection conn = zarn::db::Connection::open(db.string(), SQLITE_OPEN_READWRITE);
  conn.set_busy_timeout(5000);
  return conn;
}

// SIGTERM (a logout, a shutdown), SIGINT and SIGHUP end the program as its
// close does: the file judged sound gets its note, so the next start need
// not read it whole again.
TEST(DatabaseFile, EveryWayOfEndingLeavesTheJudgedNote) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TestHost host;
    const std::filesystem::path note = host.data_dir() / "portfolio.db.judged";
    ASSERT_EQ(host.ipc("check_database_file").body, "[]");
    EXPECT_FALSE(std::filesystem::exists(note));
    const int status = host.end_with(signal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(note));
  }
}

// The check after the first screen runs on a connection of its own: while it
// waits (here for another program's lock), a write waits for it off the
// calls' thread and the reads after the write go on answering.
TEST(DatabaseFile, AWriteWaitsForTheCheckWhileReadsAnswer) {
  TestHost host;
  zarn::db::Connection other = another_program(host.data_dir() / "portfolio.db");
  other.execute_batch("BEGIN IMMEDIATE");
  auto check = std::async(std::launch::async, [&] { return host.ipc("check_database_file"); });
  auto write = std::async(std::launch::async,
                          [&] { return host.ipc("create_category", R"({"name":"Bonds"})"); });
  EXPECT_EQ(symbol_first(host.ipc("get_portfolio_data").body), "USER1");
  EXPECT_EQ(host.ipc("health_check").body, "true");
  EXPECT_EQ(write.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  other.execute_batch("ROLLBACK");
  const TestHost::Reply written = write.get();
  EXPECT_EQ(written.status, 200) << written.body;
  EXPECT_EQ(check.get().status, 200);
  EXPECT_NE(host.ipc("list_categories").body.find("Bonds"), std::string::npos);
}

// Another program turns the demo copy's categories into a view that never
// ends while the program runs: the read is stopped at its deadline with a
// sentence that says so, and meanwhile holds nothing else up.
TEST(DatabaseFile, AReadThatNeverEndsIsStoppedAndHoldsNothingElse) {
  TestHost host;
  std::filesystem::path demo;
  for (const auto& entry : std::filesystem::directory_iterator(host.data_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("demo-") && name.ends_with(".db")) demo = entry.path();
  }
  ASSERT_FALSE(demo.empty());
  another_program(demo).execute_batch(
      "DROP TABLE categories; CREATE VIEW categories AS WITH RECURSIVE n(i) AS (SELECT 1 UNION "
      "ALL SELECT i + 1 FROM n) SELECT 'c' || i AS name FROM n");
  auto endless = std::async(std::launch::async,
                            [&] { return host.ipc("list_categories", R"({"source":"Demo"})"); });
  EXPECT_EQ(host.ipc("health_check").body, "true");
  EXPECT_EQ(symbol_first(host.ipc("get_portfolio_data").body), "USER1");
  EXPECT_EQ(endless.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  const TestHost::Reply stopped = endless.get();
  EXPECT_EQ(stopped.status, 400);
  EXPECT_NE(stopped.body.find("reading the database took far longer than it ever should"),
            std::string::npos)
      << stopped.body;
}

}  // namespace
