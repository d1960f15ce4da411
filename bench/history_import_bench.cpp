// Times the import of one large transaction history file into a fresh
// database: the file's parse, then the whole command (parse and store), then
// a second import of the same file, which finds every row already stored.
// Each figure is taken over several runs on fresh databases.
//
// Usage: zarn_history_import_bench [rows [runs]]   (default 50000 rows, 5 runs)

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "commands/transactions.hpp"
#include "csv_import/transaction_parser_files.hpp"
#include "db/connection_manager.hpp"
#include "db/migrations.hpp"
#include "text/dates.hpp"

namespace {

// Wall and CPU milliseconds of one step; both are shown since the machine may be shared.
struct Timing {
  double wall_ms = 0;
  double cpu_ms = 0;
};

template <typename F>
Timing time_of(F&& step) {
  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  step();
  return {
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
      1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// Best and median of the runs, by wall time.
std::string summary(std::vector<Timing> runs) {
  std::ranges::sort(runs, {}, &Timing::wall_ms);
  const Timing& best = runs.front();
  const Timing& median = runs[runs.size() / 2];
  return fmt::format("best {:6.1f} ms wall ({:6.1f} cpu), median {:6.1f} ms wall ({:6.1f} cpu)",
                     best.wall_ms, best.cpu_ms, median.wall_ms, median.cpu_ms);
}

void migrate(const std::filesystem::path& path) {
  zarn::db::Connection conn = zarn::host::open_write_connection(path);
  zarn::host::run_migrations(conn);
}

constexpr zarn::text::Date kLastDay{std::chrono::year(2024), std::chrono::month(12),
                                    std::chrono::day(31)};

// Nine trades for every deposit or withdrawal; no two rows share a trade's
// unique key or a flow's fingerprint.
std::string history_text(int rows) {
  static constexpr const char* kSymbols[] = {"AAPL", "MSFT", "VTI", "BND", "spaxx", "BRK.B"};
  std::string out =
      "\n\nRun Date,Action,Symbol,Description,Type,Exchange Quantity,Exchange,Currency,Price ($),"
      "Quantity,Exchange Rate,Commission ($),Fees ($),Accrued Interest ($),Amount ($),"
      "Settlement Amount,Cash Balance ($),Settlement Date\n";
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> cents(100, 99999);
  for (int i = 0; i < rows; ++i) {
    // Newest first, forty rows a day, as the broker exports them.
    const zarn::text::Date day = zarn::text::add_days(kLastDay, -(i / 40));
    const std::string date =
        fmt::format("{:02}/{:02}/{}", static_cast<unsigned>(day.month()),
                    static_cast<unsigned>(day.day()), static_cast<int>(day.year()));
    const double price = cents(rng) / 100.0;
    if (i % 10 == 9) {
      const bool in = (i / 10) % 2 == 0;
      out += fmt::format(
          "{0},{1},,No Description,Cash,0,,,,,,,,,{2:.2f},,{3},{0}\n", date,
          in ? "Electronic Funds Transfer Received (Cash)" : "DIRECT DEBIT INSURANCE PREMIUM",
          (in ? 1 : -1) * ((i % 40 + 1) * 1000 + price), i % 20 == 9 ? "Processing" : "10000.00");
    } else {
      const double quantity = (i % 3 == 0 ? -1 : 1) * (i % 40 + 1);
      out += fmt::format(
          "{0},YOU BOUGHT SOMETHING (Cash), {1} ,SOME SECURITY,Cash,0,,USD,{2:.2f},{3},,0.5,"
          ",,{4:.2f},,12345.67,{0}\n",
          date, kSymbols[i % 6], price, quantity, -price * quantity);
    }
  }
  out +=
      "\n\"The data and information in this spreadsheet is provided to you solely for your "
      "use and is not for distribution.\"\n\"Date downloaded 01/25/2024 10:00 am\"\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 50000;
  int runs = 5;
  if (argc > 1) std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), rows);
  if (argc > 2) std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), runs);

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / fmt::format("zarn-bench-{}", std::random_device{}());
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "History_for_Account_B1234.csv";
  std::ofstream(file, std::ios::binary) << history_text(rows);
  const std::filesystem::path demo = dir / "demo.db";
  migrate(demo);
  const std::vector<std::filesystem::path> paths{file};
  const std::vector<std::string> csv_paths{file.string()};
  const auto today = zarn::text::today_local();

  std::vector<Timing> parse, first_import, second_import;
  bool all_stored = true;
  for (int run = 0; run < runs; ++run) {
    parse.push_back(time_of([&] { zarn::csv::parse_history_files(paths); }));
    // Each run starts from an empty user database.
    const std::filesystem::path user = dir / fmt::format("portfolio-{}.db", run);
    migrate(user);
    zarn::host::ConnectionManager mgr(demo, user);
    zarn::host::commands::TransactionImportResult first, again;
    first_import.push_back(time_of(
        [&] { first = zarn::host::commands::import_transaction_csvs(mgr, csv_paths, {}, today); }));
    second_import.push_back(time_of(
        [&] { again = zarn::host::commands::import_transaction_csvs(mgr, csv_paths, {}, today); }));
    all_stored = all_stored && first.total_transactions_imported + first.flows_imported == rows &&
                 again.duplicates_skipped + again.flows_duplicates_skipped == rows;
  }

  fmt::print("{} rows, {} runs\n", rows, runs);
  fmt::print("parse only:             {}\n", summary(parse));
  fmt::print("import (parse + store): {}\n", summary(first_import));
  fmt::print("import again (all dup): {}\n", summary(second_import));

  std::filesystem::remove_all(dir);
  return all_stored ? 0 : 1;
}
