// zarn_backend_bench LARGE_DB [benchmark flags]: times the back end on a copy
// of a generated database (made today by zarn_make_large_db) and prints each
// figure beside its reference, the same statements run by a minimal loop over
// the SQLite library on the same file, then the table of budgets.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host_calls.hpp"
#include "statement_recorder.hpp"
#include "zarn/host/startup.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/read_calls.hpp"
#include "zarn/testkit/test_host_process.hpp"

namespace {

namespace fs = std::filesystem;
namespace bench = zarn::bench;
namespace kit = zarn::testing;
using Json = nlohmann::ordered_json;
using benchmark::State;

const zarn::text::Date kToday = zarn::text::today_utc();

// A data directory for one kind of run, with the program's resources.
fs::path profile(const fs::path& root, const std::string& name) {
  const fs::path dir = root / name;
  kit::prepare_resources(dir);
  return dir;
}

// The test host's arguments that serve `dir` with the resources `profile` made.
std::vector<std::string> host_args(const fs::path& dir) {
  return {"--data-dir", dir.string(), "--resource-dir", (dir / "program").string()};
}

// Puts the pristine database in place, without any journal of an earlier run.
void restore(const fs::path& pristine, const fs::path& dir) {
  const fs::path db = zarn::host::database_path(dir);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(fs::path(db).concat(suffix));
  fs::copy_file(pristine, db, fs::copy_options::overwrite_existing);
}

// Median seconds of every benchmark by name, kept for the budget table.
class BudgetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::optional<double> seconds(const std::string& name) const {
    const auto it = medians_.find(name);
    return it == medians_.end() ? std::nullopt : std::optional(it->second);
  }

 private:
  std::map<std::string, double> medians_;
};

struct BudgetRow {
  std::string work;
  std::string figure;     // benchmark name
  std::string reference;  // benchmark name of its reference
  double budget_seconds;  // 0: the budget is on the ratio
};

constexpr double kRatioBudget = 1.5;
// The reads are short: more of their runs make a median that a few slow
// moments of the machine do not move.
constexpr int kReadRepetitions = 9;
// A reference this short ran no SQL worth the name (health_check's is an
// empty loop): a ratio to it says nothing, so the command is held to an
// absolute budget of the same size instead.
constexpr double kNoSqlReference = 0.05e-3;
constexpr double kNoSqlBudget = 0.05e-3;

// Figures below a tenth of a millisecond keep four decimals, so they still show.
std::string millis(double seconds) {
  if (seconds < 1e-4) return fmt::format("{:.4f} ms", seconds * 1000);
  return fmt::format("{:.2f} ms", seconds * 1000);
}

std::string read_name(const kit::CommandCall& call) {
  return call.command + call.args.dump();
}

class Suite {
 public:
  Suite(const fs::path& large_db, const fs::path& root, const fs::path& test_host)
      : large_db_(large_db), root_(root), test_host_(test_host) {}

  // The reads and small writes run apart from the heavier work, whose runs
  // amid theirs would leave them cold caches.
  void run(BudgetReporter& reporter) {
    reads();
    small_writes();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    dismiss_all();
    history_import();
    start_up();
    page_load();
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }

  void print_budgets(const BudgetReporter& reporter) const {
    fmt::print("\n{:<62} {:>12} {:>12} {:>7} {:>10}  {}\n", "work", "median", "sqlite3 ref",
               "ratio", "budget", "");
    for (const BudgetRow& row : rows_) {
      const auto figure = reporter.seconds(row.figure);
      const auto reference = reporter.seconds(row.reference);
      if (!figure || !reference) continue;
      const double ratio = *figure / *reference;
      const bool no_sql = row.budget_seconds == 0 && *reference < kNoSqlReference;
      const double budget_seconds = no_sql ? kNoSqlBudget : row.budget_seconds;
      const bool ok = budget_seconds > 0 ? *figure <= budget_seconds : ratio <= kRatioBudget;
      const std::string budget = budget_seconds > 0 ? "<= " + millis(budget_seconds)
                                                    : fmt::format("<= {:.1f}x", kRatioBudget);
      fmt::print("{:<62} {:>12} {:>12} {:>7} {:>10}  {}{}\n", row.work, millis(*figure),
                 millis(*reference), fmt::format("{:.2f}x", ratio), budget, ok ? "ok" : "OVER",
                 no_sql ? " (no SQL: held to the absolute budget)" : "");
    }
  }

 private:
  using Body = std::function<void(State&)>;

  benchmark::internal::Benchmark* add(const std::string& name, Body body) {
    return benchmark::RegisterBenchmark(name.c_str(), std::move(body))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }

  // A pair: the figure, and its statements replayed by the reference. Work
  // that must be set up anew for every run is timed once per repetition.
  void add_pair(const std::string& name, Body figure, Body reference, int repetitions,
                bool once = false) {
    for (auto* b : {add("ref/" + name, std::move(reference)), add(name, std::move(figure))}) {
      b->Repetitions(repetitions)->ReportAggregatesOnly();
      if (once) {
        b->Iterations(1);
      } else {
        b->MinTime(0.05);
      }
    }
  }

  // Every read command on the large database, the slowest sleeve and the
  // account summary also against their time budget.
  void reads() {
    const fs::path dir = profile(root_, "reads");
    restore(large_db_, dir);
    read_app_ = std::make_unique<zarn::host::AppContext>(kit::start_program(dir, kToday));
    read_caller_ = std::make_unique<kit::CommandCaller>(*read_app_);
    auto databases = std::make_shared<bench::ReferenceDatabases>();
    for (const kit::CommandCall& call : kit::read_calls(kit::kLargePortfolio, kToday)) {
      const std::string name = "read/" + read_name(call);
      bench::StatementRecording recording;
      read_caller_->call(call.command, call.args);
      auto statements = recording.take();
      add_pair(
          name,
          [this, call](State& state) {
            for (auto _ : state)
              benchmark::DoNotOptimize(read_caller_->call(call.command, call.args));
          },
          [statements, databases](State& state) {
            for (auto _ : state) bench::replay(statements, *databases);
          },
          kReadRepetitions);
      rows_.push_back({"read " + read_name(call), name, "ref/" + name, 0});
      if (call.command == "get_sleeve_transactions" || call.command == "list_account_id_summary") {
        rows_.push_back({call.command + " " + call.args.dump(), name, "ref/" + name, 0.030});
      }
    }
  }

  // One small write each, alternating so that every call changes a row.
  void small_writes() {
    const std::string symbol = kit::portfolio_symbols(kit::kLargePortfolio)[2];
    const auto category = [symbol](int i) {
      return Json{{"symbol", symbol}, {"newCategory", i % 2 == 0 ? "Income" : "Growth"}};
    };
    const auto toggle = [](int i) { return Json{{"id", 1}, {"included", i % 2 == 0}}; };
    for (const auto& [command, args] :
         {std::pair{std::string("update_symbol_category"), std::function<Json(int)>(category)},
          std::pair{std::string("toggle_cash_flow_performance"),
                    std::function<Json(int)>(toggle)}}) {
      read_caller_->call(command, args(0));
      bench::StatementRecording recording;
      read_caller_->call(command, args(1));
      auto statements = recording.take();
      auto databases = std::make_shared<bench::ReferenceDatabases>();
      const std::string name = "write/" + command;
      add_pair(
          name,
          [this, command, args](State& state) {
            int i = 0;
            for (auto _ : state) read_caller_->call(command, args(++i));
          },
          [statements, databases](State& state) {
            for (auto _ : state) bench::replay(statements, *databases);
          },
          5);
      rows_.push_back({"small write: " + command, name, "ref/" + name, 0.001});
    }
  }

  // "Dismiss all" of 2,000 proposals as the page sends it: every dismissal at
  // once through the test host.
  void dismiss_all() {
    const fs::path recorded_dir = profile(root_, "dismiss-recorded");
    const fs::path host_dir = profile(root_, "dismiss-host");
    std::vector<kit::CommandCall> calls;
    std::vector<bench::RecordedStatement> statements;
    {
      restore(large_db_, recorded_dir);
      zarn::host::AppContext app = kit::start_program(recorded_dir, kToday);
      kit::CommandCaller caller(app);
      const Json proposals =
          Json::parse(caller.call("propose_allocation_decisions", {{"lookbackDays", 3650}}));
      for (std::size_t i = 0; i < proposals.size() && calls.size() < 2000; ++i) {
        calls.push_back(
            {"dismiss_proposal", {{"input", kit::decision_input(proposals[i], false)}}});
      }
      bench::StatementRecording recording;
      for (const auto& call : calls) caller.call(call.command, call.args);
      statements = recording.take();
    }
    add_pair(
        "write/dismiss_all",
        [this, calls, host_dir](State& state) {
          for (auto _ : state) {
            state.PauseTiming();
            restore(large_db_, host_dir);
            {
              const kit::TestHostProcess host(test_host_, host_args(host_dir));
              state.ResumeTiming();
              bench::call_all(host, calls, 6);
              state.PauseTiming();
            }
            state.ResumeTiming();
          }
        },
        [this, statements, recorded_dir](State& state) {
          for (auto _ : state) {
            state.PauseTiming();
            restore(large_db_, recorded_dir);
            bench::ReferenceDatabases databases;
            state.ResumeTiming();
            bench::replay(statements, databases);
          }
        },
        3, true);
    rows_.push_back(
        {fmt::format("\"Dismiss all\" of {} proposals (through the test host)", calls.size()),
         "write/dismiss_all", "ref/write/dismiss_all", 3.0});
  }

  // 50,000 history rows into an empty database: parse and store.
  void history_import() {
    const fs::path dir = profile(root_, "history");
    fs::create_directories(root_ / "history-files");
    Json paths = Json::array();
    for (const fs::path& file :
         kit::write_history_files(root_ / "history-files", kit::kLargePortfolio, kToday)) {
      paths.push_back(file.string());
    }
    const fs::path empty = root_ / "empty.db";
    std::vector<bench::RecordedStatement> statements;
    {
      zarn::host::AppContext app = kit::start_program(dir, kToday);
      fs::copy_file(zarn::host::database_path(dir), empty);
      kit::CommandCaller caller(app);
      bench::StatementRecording recording;
      caller.call("import_transaction_csvs", {{"csvPaths", paths}});
      statements = recording.take();
    }
    add_pair(
        "write/history_import",
        [this, dir, empty, paths](State& state) {
          for (auto _ : state) {
            state.PauseTiming();
            restore(empty, dir);
            {
              zarn::host::AppContext app = kit::start_program(dir, kToday);
              kit::CommandCaller caller(app);
              state.ResumeTiming();
              caller.call("import_transaction_csvs", {{"csvPaths", paths}});
              state.PauseTiming();
            }
            state.ResumeTiming();
          }
        },
        [dir, empty, statements](State& state) {
          for (auto _ : state) {
            state.PauseTiming();
            restore(empty, dir);
            bench::ReferenceDatabases databases;
            state.ResumeTiming();
            bench::replay(statements, databases);
          }
        },
        5, true);
    rows_.push_back({"history import, 50,000 rows (parse + store)", "write/history_import",
                     "ref/write/history_import", 0.5});
  }

  // setup_app on an empty profile and on the large database.
  void start_up() {
    for (const bool fresh : {true, false}) {
      const std::string kind = fresh ? "fresh" : "large";
      const fs::path dir = profile(root_, "start-" + kind);
      const auto prepare = [this, dir, fresh] {
        if (fresh) {
          for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename() != "program") fs::remove_all(entry.path());
          }
        } else {
          restore(large_db_, dir);
        }
      };
      // The large profile has been started before: its demo copy is in place.
      if (!fresh) {
        prepare();
        kit::start_program(dir, kToday);
      }
      std::vector<bench::RecordedStatement> statements;
      {
        prepare();
        bench::StatementRecording recording;
        kit::start_program(dir, kToday);
        statements = recording.take();
      }
      const std::string name = "start-up/" + kind;
      add_pair(
          name,
          [prepare, dir](State& state) {
            for (auto _ : state) {
              state.PauseTiming();
              prepare();
              state.ResumeTiming();
              kit::start_program(dir, kToday);
            }
          },
          [prepare, statements](State& state) {
            for (auto _ : state) {
              state.PauseTiming();
              prepare();
              state.ResumeTiming();
              bench::ReferenceDatabases databases;
              bench::replay(statements, databases);
            }
          },
          9, true);
      rows_.push_back({fresh ? "start-up on a fresh profile" : "start-up on the large database",
                       name, "ref/" + name, fresh ? 0.100 : 0.060});
    }
  }

  // The calls a page load sends, all at once through the test host.
  void page_load() {
    const fs::path dir = profile(root_, "page");
    restore(large_db_, dir);
    std::vector<kit::CommandCall> calls;
    std::vector<bench::RecordedStatement> statements;
    {
      zarn::host::AppContext app = kit::start_program(dir, kToday);
      kit::CommandCaller caller(app);
      calls = kit::page_load_calls(caller);
      bench::StatementRecording recording;
      for (const auto& call : calls) caller.call(call.command, call.args);
      statements = recording.take();
    }
    host_ = std::make_unique<kit::TestHostProcess>(test_host_, host_args(dir));
    auto databases = std::make_shared<bench::ReferenceDatabases>();
    add_pair(
        "page/start-up_calls",
        [this, calls](State& state) {
          for (auto _ : state) bench::call_all(*host_, calls, 6);
        },
        [statements, databases](State& state) {
          for (auto _ : state) bench::replay(statements, *databases);
        },
        5);
    rows_.push_back({fmt::format("page load: all {} start-up calls answered", calls.size()),
                     "page/start-up_calls", "ref/page/start-up_calls", 0.8});
  }

  fs::path large_db_, root_, test_host_;
  std::unique_ptr<zarn::host::AppContext> read_app_;
  std::unique_ptr<kit::CommandCaller> read_caller_;
  std::unique_ptr<kit::TestHostProcess> host_;
  std::vector<BudgetRow> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of the figures and references run in a random order,
  // interleaved, so that a drift in the machine's speed weighs on a figure
  // and its reference alike. A flag on the command line comes later and wins.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc + 1);  // with the null pointer that ends them
  args.insert(args.begin() + 1, interleave.data());
  int count = argc + 1;
  benchmark::Initialize(&count, args.data());
  if (count != 2) {
    fmt::print(stderr, "usage: zarn_backend_bench LARGE_DB [benchmark flags]\n");
    return 2;
  }
  bench::install_statement_recorder();
  const fs::path root =
      fs::temp_directory_path() / fmt::format("zarn-backend-bench-{}", std::random_device{}());
  fs::create_directories(root);
  BudgetReporter reporter;
  {
    Suite suite(args[1], root, ZARN_TEST_HOST_EXE);
    suite.run(reporter);
    suite.print_budgets(reporter);
  }
  benchmark::Shutdown();
  fs::remove_all(root);
  return 0;
}
