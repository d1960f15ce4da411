// The shipped demo database: a sound file made the same way on every build,
// and a portfolio that every screen of the program has something to show of.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "child_process.hpp"
#include "db/connection_manager.hpp"
#include "temp_dir.hpp"
#include "test_host_process.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generator's exit code; what it prints goes on to the test's log.
int run_generator(const fs::path& out, const fs::path& inputs) {
  zarn::testing::ChildProcess generator(ZARN_MAKE_DEMO_DB_EXE, {out.string(), inputs.string()});
  while (const std::optional<std::string> line = generator.read_line())
    std::fputs(line->c_str(), stdout);
  const int status = generator.wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoDatabase, GeneratorWritesTheSameSoundFileOnEveryRun) {
  const zarn::testing::TempDir dir;
  ASSERT_EQ(run_generator(dir / "a.db", dir / "a-inputs"), 0);
  ASSERT_EQ(run_generator(dir / "b.db", dir / "b-inputs"), 0);
  const std::string a = read_bytes(dir / "a.db");
  EXPECT_TRUE(a == read_bytes(dir / "b.db"));
  EXPECT_TRUE(a == read_bytes(ZARN_DEMO_DB)) << "the build's demo.db differs from a fresh run";
  EXPECT_LT(a.size(), 5u << 20);
  EXPECT_FALSE(fs::exists(dir / "a.db.tmp"));

  auto conn = zarn::host::open_demo_connection(dir / "a.db");
  const auto text = [&](std::string_view sql) {
    return conn.query_row<std::string>(sql, {},
                                       [](const zarn::db::Row& r) { return r.get_text(0); });
  };
  const auto count = [&](std::string_view sql) {
    return conn.query_row<std::int64_t>(sql, {},
                                        [](const zarn::db::Row& r) { return r.get_i64(0); });
  };
  EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM schema_migrations"), 12);
  EXPECT_EQ(text("PRAGMA journal_mode"), "delete");
  // Every stored time is the build's own instant, never the clock of the machine.
  EXPECT_EQ(text("SELECT MIN(created_at) || ' ' || MAX(created_at) FROM allocation_decisions"),
            "2026-12-01 18:00:00 2026-12-01 18:00:00");
  EXPECT_EQ(text("SELECT value FROM app_state WHERE key = 'onboarding.state'"), "onboarded");
}

class DemoPortfolio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = new TestHost(TestHost::UserDb::Fresh, ZARN_DEMO_DB); }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }

  // The command's JSON answer on the demo database; fails the test on a refusal.
  static json demo(const std::string& command, json args = json::object()) {
    args["source"] = "Demo";
    const TestHost::Reply reply = host_->ipc(command, args.dump());
    EXPECT_EQ(reply.status, 200) << command << ": " << reply.body;
    return json::parse(reply.body);
  }

  static TestHost* host_;
};

TestHost* DemoPortfolio::host_ = nullptr;

TEST_F(DemoPortfolio, HoldsAbout20HoldingsInThreeAccountsWithYieldsAndCashLikeFunds) {
  const json holdings = demo("get_portfolio_data");
  EXPECT_GE(holdings.size(), 17u);
  EXPECT_LE(holdings.size(), 23u);
  const json cashlike = demo("list_cashlike_inclusions");
  EXPECT_EQ(cashlike.size(), 2u);
  std::set<std::string> accounts;
  double income = 0;
  double cashlike_value = 0;
  for (const json& h : holdings) {
    for (const json& row : h["rows"]) accounts.insert(row["account"].get<std::string>());
    income += h["estimatedAnnualIncome_high"].get<double>();
    for (const json& symbol : cashlike) {
      if (symbol == h["symbol"]) cashlike_value += h["totalValue"].get<double>();
    }
    EXPECT_FALSE(h["category"].get<std::string>().empty()) << h["symbol"];
  }
  EXPECT_EQ(accounts.size(), 3u);
  EXPECT_GT(income, 1000);
  EXPECT_GT(cashlike_value, 10000);
  EXPECT_EQ(demo("list_account_aliases").size(), 3u);
}

TEST_F(DemoPortfolio, HasEighteenSnapshotsSleeveHistoriesAndFlows) {
  const json history = demo("get_portfolio_history", {{"days", nullptr}});
  ASSERT_EQ(history.size(), 18u);
  for (const json& s : history) EXPECT_GT(s["ballast_value"].get<double>(), 0) << s;

  const json sleeves = demo("get_sleeves");
  ASSERT_EQ(sleeves.size(), 3u);
  for (const json& sleeve : sleeves) {
    EXPECT_GT(sleeve["totalValue"].get<double>(), 0) << sleeve["name"];
    const json values =
        demo("get_sleeve_value_history", {{"sleeveId", sleeve["sleeveId"]}, {"days", nullptr}});
    EXPECT_EQ(values.size(), 18u) << sleeve["name"];
  }

  const json dietz = demo("get_modified_dietz", {{"days", nullptr}});
  EXPECT_GT(dietz["num_flows"].get<int>(), 10);
  EXPECT_NE(dietz["net_external_flows"].get<double>(), 0);
}

TEST_F(DemoPortfolio, HasDecisionsWithPricesAProposalWaitingAndABenchmark) {
  // The demo's trades lie in the past; a window wide enough keeps this true in later years.
  const json proposals = demo("propose_allocation_decisions", {{"lookbackDays", 3650}});
  EXPECT_GE(proposals.size(), 1u);

  const json confirmed = demo("list_allocation_decisions", {{"status", "confirmed"}});
  ASSERT_EQ(confirmed.size(), 2u);
  for (const json& d : confirmed) {
    EXPECT_GE(d["legs"].size(), 2u) << d["name"];
    const json valuation = demo("get_counterfactual", {{"decisionId", d["id"]}});
    EXPECT_TRUE(valuation["price_needed_symbols"].empty()) << valuation;
    for (const json& s : valuation["sources"]) EXPECT_TRUE(s["current_price"].is_number()) << s;
  }
  EXPECT_EQ(demo("list_allocation_decisions", {{"status", "dismissed"}}).size(), 1u);

  const json benchmark = demo("get_benchmark_status_cmd", {{"indexSymbol", "^GSPC"}});
  EXPECT_TRUE(benchmark["has_data"].get<bool>());
  const json history = demo("get_portfolio_history", {{"days", nullptr}});
  EXPECT_LE(benchmark["earliest_date"], history.front()["snapshot_date"]);
  EXPECT_GE(benchmark["latest_date"], history.back()["snapshot_date"]);
}

}  // namespace
