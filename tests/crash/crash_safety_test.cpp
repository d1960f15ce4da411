// Kills a child running one writing command with SIGKILL at moments drawn
// from a seed, then checks the database: it opens, passes its integrity and
// foreign-key checks, holds exactly the state before or after the command
// (onboarding stamps included), and the program starts on it again.
// Replay a failure with ZARN_CRASH_SEED=<seed printed by the run>.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/broker_files.hpp"
#include "zarn/testkit/child_process.hpp"
#include "zarn/testkit/fake_chart_service.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zarn::testing::ChildProcess;
using zarn::testing::FakeChartService;
using zarn::testing::TempDir;

// The test command's run stays in seconds; the large form (ZARN_CRASH_SIZE=large,
// run by the `large` label) kills more often, during the import of a history the
// size of a long-standing user's.
const bool kLarge = std::getenv("ZARN_CRASH_SIZE") != nullptr &&
                    std::string_view(std::getenv("ZARN_CRASH_SIZE")) == "large";
const int kKillsPerCommand = kLarge ? 20 : 10;
const int kHistoryRows = kLarge ? 100'000 : 5'000;

std::uint32_t crash_seed() {
  static const std::uint32_t seed = [] {
    const char* given = std::getenv("ZARN_CRASH_SEED");
    const std::uint32_t s =
        given != nullptr ? static_cast<std::uint32_t>(std::stoul(given)) : std::random_device{}();
    std::printf("crash seed: %u (replay with ZARN_CRASH_SEED=%u)\n", s, s);
    return s;
  }();
  return seed;
}

// One run of the child; `kill_after` measured from its "ready".
struct ChildRun {
  bool finished = false;  // said "done" and exited 0
  Clock::duration command_time{};
  std::string output;
};

ChildRun run_child(const fs::path& data_dir, const fs::path& resource_dir,
                   const std::string& market_url, const std::vector<std::string>& command,
                   std::optional<Clock::duration> kill_after = std::nullopt) {
  std::vector<std::string> args = {data_dir.string(), resource_dir.string(), market_url};
  args.insert(args.end(), command.begin(), command.end());
  ChildProcess child(ZARN_CRASH_CHILD_EXE, std::move(args));

  ChildRun run;
  const std::optional<std::string> ready = child.read_line();
  const Clock::time_point started = Clock::now();
  if (ready) run.output = *ready;
  if (ready && kill_after) {
    std::this_thread::sleep_for(*kill_after);
    child.signal(SIGKILL);
  }
  while (const std::optional<std::string> line = child.read_line()) run.output += *line;
  run.command_time = Clock::now() - started;
  const int status = child.wait();
  run.finished =
      WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.output.find("done") != std::string::npos;
  return run;
}

// Every table's rows as sorted text. The times of day the commands stamp and
// the random ids they draw are masked; whether such a value exists is kept.
std::string table_contents(zarn::db::Connection& conn) {
  const auto tables = conn.query_all<std::string>(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
      "ORDER BY name",
      {}, [](const zarn::db::Row& r) { return r.get_text(0); });
  std::string out;
  for (const std::string& table : tables) {
    const auto columns =
        conn.query_all<std::string>("SELECT name FROM pragma_table_info(?1) ORDER BY cid", {table},
                                    [](const zarn::db::Row& r) { return r.get_text(0); });
    std::string select;
    for (const std::string& c : columns) {
      if (c == "created_at" || c == "updated_at" || c == "last_updated" || c == "imported_at")
        continue;
      const std::string value =
          table == "app_state" && c == "value"
              ? R"(CASE WHEN "key" LIKE '%\_at' ESCAPE '\' THEN 'a time' ELSE "value" END)"
              : fmt::format(R"(CASE WHEN length("{0}") = 36 AND "{0}" GLOB '*-*-*-*-*' )"
                            R"(THEN 'an id' ELSE "{0}" END)",
                            c);
      select += fmt::format("{}quote({})", select.empty() ? "" : " || ',' || ", value);
    }
    auto rows =
        conn.query_all<std::string>(fmt::format(R"(SELECT {} FROM "{}")", select, table), {},
                                    [](const zarn::db::Row& r) { return r.get_text(0); });
    std::ranges::sort(rows);
    out += table + ":\n";
    for (const std::string& row : rows) out += row + "\n";
  }
  return out;
}

// The first line where `found` departs from `expected`.
std::string first_difference(const std::string& expected, const std::string& found) {
  std::size_t at = 0;
  while (at < expected.size() && at < found.size() && expected[at] == found[at]) ++at;
  const std::size_t line =
      expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
  return fmt::format("expected  {}\nfound     {}\n", expected.substr(line, 160),
                     found.substr(line, 160));
}

// Opens the user database as the program would after a crash and checks it.
std::string checked_contents(const fs::path& db_path) {
  zarn::db::Connection conn = zarn::db::Connection::open(db_path.string(), SQLITE_OPEN_READWRITE);
  const std::string integrity = conn.query_row<std::string>(
      "PRAGMA integrity_check", {}, [](const zarn::db::Row& r) { return r.get_text(0); });
  EXPECT_EQ(integrity, "ok");
  const auto broken_keys = conn.query_all<std::string>(
      "PRAGMA foreign_key_check", {}, [](const zarn::db::Row& r) { return r.get_text(0); });
  EXPECT_TRUE(broken_keys.empty()) << broken_keys.size() << " rows break a foreign key";
  return table_contents(conn);
}

void copy_folder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

using zarn::testing::HistoryRow;
using zarn::testing::PositionRow;

// Four hundred positions in three accounts and the money-market fund.
std::vector<PositionRow> positions_rows() {
  std::vector<PositionRow> out;
  for (int i = 0; i < 400; ++i) {
    out.push_back({.account_id = fmt::format("X{:08}", i % 3),
                   .account_name = fmt::format("Account {}", i % 3),
                   .symbol = fmt::format("SYM{}", i),
                   .description = fmt::format("Security {}", i),
                   .quantity = i + 1.0,
                   .last_price = 100.5,
                   .cost_basis = (i + 1) * 90.0});
  }
  out.push_back({.account_id = "X00000000",
                 .account_name = "Brokerage",
                 .symbol = "SPAXX**",
                 .description = "HELD IN MONEY MARKET",
                 .quantity = 12500,
                 .cash = true});
  return out;
}

// Trades of six symbols and a deposit every tenth row, newest first.
std::vector<HistoryRow> history_rows(int rows) {
  std::vector<HistoryRow> out;
  constexpr const char* kSymbols[] = {"AAPL", "MSFT", "VTI", "BND", "SCHD", "VXUS"};
  for (int i = 0; i < rows; ++i) {
    const zarn::text::Date date{std::chrono::year(2024 - i / (40 * 28 * 12)),
                                std::chrono::month(12 - (i / (40 * 28)) % 12),
                                std::chrono::day(28 - (i / 40) % 28)};
    if (i % 10 == 9) {
      out.push_back({.run_date = date,
                     .action = "ELECTRONIC FUNDS TRANSFER RECEIVED (Cash)",
                     .description = "No Description",
                     .amount = 1000.0 + i,
                     .cash_balance = 10000,
                     .settlement_date = date});
    } else {
      const double price = 10 + i % 90 + 0.5;
      const double quantity = i % 40 + 1;
      out.push_back({.run_date = date,
                     .action = "YOU BOUGHT SECURITY (Cash)",
                     .symbol = kSymbols[i % 6],
                     .description = "SECURITY",
                     .price = price,
                     .quantity = quantity,
                     .amount = -price * quantity,
                     .settlement_date = date});
    }
  }
  return out;
}

std::string chart_answer() {
  std::string stamps;
  std::string closes;
  // The fetch asks for the days since the positions' date, today: an answer
  // is believed only for those days, so its closes are the last few days.
  const std::int64_t today_noon = std::chrono::duration_cast<std::chrono::days>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                          .count() *
                                      86'400LL +
                                  43'200LL;
  constexpr int kDays = 4;
  for (int i = 0; i < kDays; ++i) {
    const std::string sep = i == 0 ? "" : ",";
    stamps += sep + std::to_string(today_noon - (kDays - 1 - i) * 86'400LL);
    closes += sep + fmt::format("{}.{:02}", 1000 + i % 997, i % 100);
  }
  return R"({"chart":{"result":[{"meta":{"symbol":"^GSPC"},"timestamp":[)" + stamps +
         R"(],"indicators":{"quote":[{"close":[)" + closes + "]}]}}],\"error\":null}}";
}

std::string json_paths(const fs::path& path) {
  return nlohmann::json{{"csvPaths", nlohmann::json::array({path.string()})}}.dump();
}

class CrashSafety : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    crash_seed();
    files_ = new TempDir();
    // Saved now, as a fresh download is.
    const auto now = std::chrono::system_clock::now();
    positions_file_ = zarn::testing::write_positions_file(
        files_->path(), std::chrono::floor<std::chrono::days>(now), positions_rows(), now);
    history_file_ =
        zarn::testing::write_history_file(files_->path(), "X12345678", history_rows(kHistoryRows));
    // A start needs the shipped demo database beside the program.
    fs::create_directories(*files_ / "resources");
    zarn::db::Connection demo = zarn::db::Connection::open(
        (*files_ / "resources" / "demo.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    zarn::host::run_migrations(demo);
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  fs::path resources() const { return files_->path(); }
  fs::path positions_file() const { return positions_file_; }
  fs::path history_file() const { return history_file_; }
  fs::path profile() const { return work_ / "profile"; }

  // Runs `prepare` on a fresh profile, then kills `command` kKillsPerCommand
  // times (once, unkilled, to learn the state after and how long it takes).
  void kill_repeatedly(const std::vector<std::vector<std::string>>& prepare,
                       const std::vector<std::string>& command, std::uint32_t salt) {
    const fs::path before_dir = work_ / "before";
    ASSERT_TRUE(run_child(before_dir, resources(), market_url_, {}).finished);
    for (const auto& step : prepare) {
      ASSERT_TRUE(run_child(before_dir, resources(), market_url_, step).finished) << step[0];
    }
    // A start brings the data up to date too; the command's own start must find nothing to do.
    if (!prepare.empty()) {
      ASSERT_TRUE(run_child(before_dir, resources(), market_url_, {}).finished);
    }
    const std::string before = checked_contents(before_dir / "portfolio.db");

    copy_folder(before_dir, profile());
    const ChildRun whole = run_child(profile(), resources(), market_url_, command);
    ASSERT_TRUE(whole.finished) << whole.output;
    const std::string after = checked_contents(profile() / "portfolio.db");
    ASSERT_NE(before, after) << "the command changed nothing";

    int before_seen = 0;
    int after_seen = 0;
    const std::vector<std::chrono::microseconds> moments = kill_moments(whole.command_time, salt);
    for (int kill = 0; kill < kKillsPerCommand; ++kill) {
      const std::chrono::microseconds at = moments[kill];
      SCOPED_TRACE(fmt::format("kill {} at {} us", kill, at.count()));
      copy_folder(before_dir, profile());
      run_child(profile(), resources(), market_url_, command, at);
      const std::string found = checked_contents(profile() / "portfolio.db");
      ASSERT_TRUE(found == before || found == after)
          << "a state between before and after:\n"
          << first_difference(before, found) << first_difference(after, found);
      (found == before ? before_seen : after_seen) += 1;
      const ChildRun restart = run_child(profile(), resources(), market_url_, {});
      ASSERT_TRUE(restart.finished) << "no clean start after the kill: " << restart.output;
      checked_contents(profile() / "portfolio.db");
    }
    std::printf("%s: %d kills found the state before, %d the state after\n", command[0].c_str(),
                before_seen, after_seen);
  }

  // kKillsPerCommand moments drawn from the seed, up to a little past the
  // end: a kill after the last write must find it all there.
  static std::vector<std::chrono::microseconds> kill_moments(Clock::duration command_time,
                                                             std::uint32_t salt) {
    std::mt19937 rng(crash_seed() ^ salt);
    std::uniform_int_distribution<std::int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(command_time).count() * 11 / 10);
    std::vector<std::chrono::microseconds> out;
    for (int kill = 0; kill < kKillsPerCommand; ++kill) out.emplace_back(moment(rng));
    return out;
  }

  static TempDir* files_;
  static fs::path positions_file_;
  static fs::path history_file_;
  TempDir work_;
  std::string market_url_ = "http://127.0.0.1:9";
};

TempDir* CrashSafety::files_ = nullptr;
fs::path CrashSafety::positions_file_;
fs::path CrashSafety::history_file_;

TEST_F(CrashSafety, PositionsImport) {
  kill_repeatedly({}, {"import_fidelity_csvs", json_paths(positions_file())}, 1);
}

TEST_F(CrashSafety, HistoryImport) {
  kill_repeatedly({}, {"import_transaction_csvs", json_paths(history_file())}, 2);
}

TEST_F(CrashSafety, BenchmarkStore) {
  FakeChartService service({.status = 200, .body = chart_answer()});
  market_url_ = service.base_url();
  kill_repeatedly({{"import_fidelity_csvs", json_paths(positions_file())}},
                  {"fetch_benchmark_data_cmd", "{}"}, 3);
}

TEST_F(CrashSafety, Restore) {
  // The backup holds the imported positions; the live database has only its start.
  const fs::path source = work_ / "source";
  ASSERT_TRUE(run_child(source, resources(), market_url_,
                        {"import_fidelity_csvs", json_paths(positions_file())})
                  .finished);
  ASSERT_TRUE(
      run_child(source, resources(), market_url_,
                {"backup_database", nlohmann::json{{"backupPath", files_->path().string()}}.dump()})
          .finished);
  std::optional<fs::path> backup;
  for (const auto& entry : fs::directory_iterator(files_->path())) {
    if (entry.path().filename().string().starts_with("zarn_backup_")) backup = entry.path();
  }
  ASSERT_TRUE(backup);
  kill_repeatedly(
      {}, {"restore_database", nlohmann::json{{"backupFilePath", backup->string()}}.dump()}, 4);
}

// A backup killed anywhere leaves either a whole backup under a backup's
// name or none; what it left unfinished is gone after the next start.
TEST_F(CrashSafety, Backup) {
  const fs::path before_dir = work_ / "before";
  ASSERT_TRUE(run_child(before_dir, resources(), market_url_,
                        {"import_transaction_csvs", json_paths(history_file())})
                  .finished);
  const std::string content = checked_contents(before_dir / "portfolio.db");
  const auto files_named = [&](std::string_view prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(profile())) {
      if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
    }
    return out;
  };

  copy_folder(before_dir, profile());
  const ChildRun whole = run_child(profile(), resources(), market_url_, {"backup_database", "{}"});
  ASSERT_TRUE(whole.finished) << whole.output;
  ASSERT_EQ(files_named("zarn_backup_").size(), 1u);

  int whole_seen = 0;
  const std::vector<std::chrono::microseconds> moments = kill_moments(whole.command_time, 5);
  for (int kill = 0; kill < kKillsPerCommand; ++kill) {
    SCOPED_TRACE(fmt::format("kill {} at {} us", kill, moments[kill].count()));
    copy_folder(before_dir, profile());
    run_child(profile(), resources(), market_url_, {"backup_database", "{}"}, moments[kill]);
    for (const fs::path& backup : files_named("zarn_backup_")) {
      EXPECT_EQ(checked_contents(backup), content) << backup;
      ++whole_seen;
    }
    const ChildRun restart = run_child(profile(), resources(), market_url_, {});
    ASSERT_TRUE(restart.finished) << "no clean start after the kill: " << restart.output;
    EXPECT_TRUE(files_named(".unfinished_").empty());
  }
  std::printf("backup_database: %d of %d kills left a whole backup, the others none\n", whole_seen,
              kKillsPerCommand);
}

}  // namespace
