// Times the import of one large transaction history file into a fresh
// database: the file's parse, then the whole command (parse and store), then
// a second import of the same file, which finds every row already stored.
//
// Usage: zarn_history_import_bench [rows]   (default 50000)

#include <fmt/format.h>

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

namespace {

// Wall time and this process's CPU time, since the machine may be shared.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();

  std::string lap() {
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    *this = Stopwatch();
    return fmt::format("{:7.1f} ms wall, {:7.1f} ms cpu", wall_ms, cpu_ms);
  }
};

// Nine trades for every deposit or withdrawal, spread over the years so that
// no two rows share a trade's unique key or a flow's fingerprint.
std::string history_text(int rows) {
  static constexpr const char* kSymbols[] = {"AAPL", "MSFT", "VTI", "BND", "spaxx", "BRK.B"};
  std::string out =
      "\n\nRun Date,Action,Symbol,Description,Type,Exchange Quantity,Exchange,Currency,Price ($),"
      "Quantity,Exchange Rate,Commission ($),Fees ($),Accrued Interest ($),Amount ($),"
      "Settlement Amount,Cash Balance ($),Settlement Date\n";
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> cents(100, 99999);
  for (int i = 0; i < rows; ++i) {
    const int day = i / 40;
    const std::string date =
        fmt::format("{:02}/{:02}/{}", day % 12 + 1, day / 12 % 28 + 1, 1990 + day / 336);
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
  if (argc > 1) std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), rows);

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / fmt::format("zarn-bench-{}", std::random_device{}());
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "History_for_Account_B1234.csv";
  std::ofstream(file, std::ios::binary) << history_text(rows);
  const std::filesystem::path demo = dir / "demo.db";
  const std::filesystem::path user = dir / "portfolio.db";
  for (const auto& path : {demo, user}) {
    zarn::db::Connection conn = zarn::host::open_write_connection(path);
    zarn::host::run_migrations(conn);
  }

  const std::vector<std::filesystem::path> paths{file};
  Stopwatch watch;
  const auto parsed = zarn::csv::parse_history_files(paths);
  const std::string parse_time = watch.lap();

  zarn::host::ConnectionManager mgr(demo, user);
  const std::vector<std::string> csv_paths{file.string()};
  const auto today = zarn::text::today_local();
  watch = Stopwatch();
  const auto first = zarn::host::commands::import_transaction_csvs(mgr, csv_paths, {}, today);
  const std::string import_time = watch.lap();
  const auto again = zarn::host::commands::import_transaction_csvs(mgr, csv_paths, {}, today);
  const std::string again_time = watch.lap();

  fmt::print("rows in file: {}\n", rows);
  fmt::print("parse only:           {} ({} trades, {} cash flows)\n", parse_time,
             parsed[0].trades.size(), parsed[0].cash_flows.size());
  fmt::print("import (parse+store): {} ({} trades, {} flows stored)\n", import_time,
             first.total_transactions_imported, first.flows_imported);
  fmt::print("import again:         {} ({} trade and {} flow duplicates)\n", again_time,
             again.duplicates_skipped, again.flows_duplicates_skipped);

  std::filesystem::remove_all(dir);
  return first.total_transactions_imported + first.flows_imported == rows ? 0 : 1;
}
