// The shipped demo database: a sound file made the same way on every build,
// and a portfolio that every screen of the program has something to show of.
#include <fmt/chrono.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "test_host_process.hpp"
#include "zarn/core/snapshot/snapshot.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/child_process.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build's source date, which the demo is dated from.
const std::chrono::sys_seconds kSourceInstant{std::chrono::seconds(ZARN_DEMO_SOURCE_DATE)};
const zarn::text::Date kSourceDay = zarn::text::utc_date_of(kSourceInstant);

// The generator's exit code; what it prints goes on to the test's log.
int run_generator(const fs::path& out, const fs::path& inputs,
                  std::int64_t source_date = ZARN_DEMO_SOURCE_DATE) {
  zarn::testing::ChildProcess generator(
      ZARN_MAKE_DEMO_DB_EXE, {out.string(), inputs.string(), std::to_string(source_date)});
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
  EXPECT_EQ(count("SELECT COUNT(*) FROM schema_migrations"),
            std::ssize(zarn::host::migration_names()));
  EXPECT_EQ(text("PRAGMA journal_mode"), "delete");
  // Every stored time is the build's own instant, never the clock of the machine.
  const std::string built = fmt::format("{:%Y-%m-%d %H:%M:%S}", kSourceInstant);
  EXPECT_EQ(text("SELECT MIN(created_at) || ' ' || MAX(created_at) FROM allocation_decisions"),
            built + " " + built);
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

// On the day its source is dated, the day it ships, a demo is current: the
// last snapshot is that day's, every range of the performance screen holds
// more than one, and some trades fall on snapshot days, where the holdings'
// charts flag them.
void expect_current_on(const fs::path& demo_db, zarn::text::Date day) {
  auto conn = zarn::host::open_demo_connection(demo_db);
  for (const std::optional<std::int32_t> days :
       {std::optional<std::int32_t>(7), {30}, {182}, {365}, {}}) {
    const auto range = zarn::list_snapshots(conn, days, day);
    SCOPED_TRACE(days ? std::to_string(*days) : "all");
    ASSERT_GE(range.size(), 2u);
    EXPECT_EQ(range.front().snapshot_date, zarn::text::format_date(day));
  }
  const auto flagged = conn.query_all<std::string>(
      "SELECT DISTINCT t.symbol FROM transactions t "
      "JOIN portfolio_snapshots s ON s.snapshot_date = t.order_date "
      "JOIN holding_history h ON h.snapshot_id = s.snapshot_id AND h.symbol = t.symbol "
      "WHERE t.order_date >= date(?1, '-30 days')",
      {zarn::text::format_date(day)}, [](const zarn::db::Row& r) { return r.get_text(0); });
  EXPECT_GE(flagged.size(), 2u);
}

TEST(DemoDatabase, IsCurrentOnTheSourceDay) {
  expect_current_on(ZARN_DEMO_DB, kSourceDay);
}

// Whatever weekday the source day falls on, before or after the story's own
// last day; a weekend's export shows Friday's closes.
TEST(DemoDatabase, IsCurrentOnAnySourceDay) {
  const zarn::testing::TempDir dir;
  for (const char* day : {"2026-12-01", "2026-12-05", "2026-12-06", "2027-03-15", "2025-11-20"}) {
    SCOPED_TRACE(day);
    const auto date = *zarn::text::parse_date(day);
    const std::chrono::sys_seconds noon = std::chrono::sys_days(date) + std::chrono::hours(12);
    const fs::path db = dir / (std::string(day) + ".db");
    ASSERT_EQ(run_generator(db, dir / "inputs", noon.time_since_epoch().count()), 0);
    expect_current_on(db, date);
  }
}

TEST_F(DemoPortfolio, HasSnapshotsSleeveHistoriesAndFlows) {
  const json history = demo("get_portfolio_history", {{"days", nullptr}});
  ASSERT_GE(history.size(), 18u);
  for (const json& s : history) EXPECT_GT(s["ballast_value"].get<double>(), 0) << s;

  const json sleeves = demo("get_sleeves");
  ASSERT_EQ(sleeves.size(), 3u);
  for (const json& sleeve : sleeves) {
    EXPECT_GT(sleeve["totalValue"].get<double>(), 0) << sleeve["name"];
    const json values =
        demo("get_sleeve_value_history", {{"sleeveId", sleeve["sleeveId"]}, {"days", nullptr}});
    EXPECT_EQ(values.size(), history.size()) << sleeve["name"];
  }

  const json dietz = demo("get_modified_dietz", {{"days", nullptr}});
  EXPECT_GT(dietz["num_flows"].get<int>(), 10);
  EXPECT_NE(dietz["net_external_flows"].get<double>(), 0);
}

TEST_F(DemoPortfolio, HasDecisionsWithPricesAProposalWaitingAndABenchmark) {
  // The scan's year back from the source day, whatever day the test runs on.
  const long long since_source = zarn::text::days_between(kSourceDay, zarn::text::today_utc());
  const json proposals =
      demo("propose_allocation_decisions", {{"lookbackDays", 365 + since_source}});
  EXPECT_GE(proposals.size(), 3u);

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
