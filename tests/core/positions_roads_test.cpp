#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "zarn/core/csv_import/importer.hpp"
#include "zarn/testkit/dated_file.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/test_db.hpp"

// The portfolio is a function of the downloads imported, not of the road that
// brought them: in one call, one at a time in any order, or in any grouping.
namespace positions_roads {

namespace fs = std::filesystem;
using zarn::csv_import::import_holdings;
using zarn::db::Connection;
using zarn::db::Row;

struct Account {
  const char* number;
  const char* name;
};
constexpr Account kAccounts[] = {{"Z1", "Individual"}, {"Z2", "Roth IRA"}, {"Z3", "HSA"}};
constexpr const char* kSymbols[] = {"VTI", "BND", "FXAIX", "SPAXX**"};
constexpr const char* kDays[] = {"15", "16", "17"};
// Few moments, so that two downloads of one account and day often share one.
constexpr const char* kMoments[] = {"9:15 p.m", "10:05 p.m"};

// A set of downloads: each of one day, of one account or of all of them,
// stamped by its own download line or (one in four) by its file time.
std::vector<fs::path> generated_downloads(const fs::path& dir, unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<fs::path> files;
  const int count = 4 + pick(4);
  for (int f = 0; f < count; ++f) {
    const char* day = kDays[pick(3)];
    const char* moment = kMoments[pick(2)];
    const int only = pick(4);  // 3: every account
    // A line before the header makes every file's bytes its own.
    std::string text = fmt::format("Download {} of set {}\n", f, seed) +
                       "Account Number,Account Name,Symbol,Description,Quantity,Last Price,"
                       "Current Value,Cost Basis Total\n";
    for (int a = 0; a < 3; ++a) {
      if (only != 3 && only != a) continue;
      for (int s = 0; s < 4; ++s) {
        if (pick(3) == 0) continue;
        const double quantity = 1 + pick(2000) + pick(1000) / 1000.0;
        const double price = s == 3 ? 1.0 : 10 + pick(300) + pick(100) / 100.0;
        text += fmt::format("{},{},{},{} fund,\"{:.3f}\",${:.2f},\"${:.2f}\",\"${:.2f}\"\n",
                            kAccounts[a].number, kAccounts[a].name, kSymbols[s], kSymbols[s],
                            quantity, price, quantity * price, quantity * price * 0.9);
      }
    }
    const bool by_file_time = pick(4) == 0;
    if (!by_file_time) text += fmt::format("\"Date downloaded Dec-{}-2026 {} ET\"\n", day, moment);
    const fs::path path = dir / fmt::format("Portfolio_Positions_{}_{}.csv", seed, f);
    zarn::testing::write_dated_file(path, text,
                                    fmt::format("2026-12-{} 2{}:00:00", day, pick(2)).c_str());
    files.push_back(path);
  }
  return files;
}

std::string dump(Connection& conn, const std::string& sql) {
  return conn.query_row<std::string>(
      "SELECT coalesce(group_concat(line, '\n'), '') FROM (" + sql + ")", {},
      [](const Row& r) { return r.get_text(0); });
}

// What the user sees: the holdings, each snapshot and its rows (without their
// ids, which count the imports) and the import date.
std::string portfolio(Connection& conn) {
  return dump(conn,
              "SELECT symbol || '|' || account_name || '|' || round(quantity, 6) || '|' || "
              "round(current_value, 6) || '|' || coalesce(round(cost_basis, 6), 'null') AS line "
              "FROM holdings ORDER BY symbol, account_name") +
         "\n--\n" +
         dump(conn,
              "SELECT snapshot_date || '|' || round(total_value, 6) || '|' || num_holdings AS line "
              "FROM portfolio_snapshots ORDER BY snapshot_date") +
         "\n--\n" +
         dump(conn,
              "SELECT snapshot_date || '|' || symbol || '|' || round(hh.total_value, 6) || '|' || "
              "round(quantity, 6) || '|' || account_positions AS line FROM holding_history hh "
              "JOIN portfolio_snapshots USING (snapshot_id) ORDER BY snapshot_date, symbol") +
         "\n--\n" + dump(conn, "SELECT value AS line FROM import_metadata");
}

// Each download of an account on a date named as replaced, by whichever
// import found it replaced.
using Named = std::set<std::tuple<std::string, std::string, std::string>>;

struct Outcome {
  std::string portfolio;
  Named replaced;
};

Outcome imported_in_groups(const std::vector<std::vector<fs::path>>& groups) {
  Connection conn = zarn::testing::program_db();
  Named replaced;
  for (const auto& group : groups) {
    for (const auto& r : import_holdings(conn, group).replaced) {
      replaced.insert({r.file, r.account, r.date});
    }
  }
  return {portfolio(conn), replaced};
}

TEST(PositionsRoads, EveryOrderAndGroupingGivesOnePortfolio) {
  const zarn::testing::TempDir dir;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(fmt::format("set {}", seed));
    const std::vector<fs::path> files = generated_downloads(dir.path(), seed);
    const Outcome at_once = imported_in_groups({files});
    ASSERT_NE(at_once.portfolio.find('|'), std::string::npos);

    std::vector<std::vector<fs::path>> one_by_one;
    for (const fs::path& file : files) one_by_one.push_back({file});
    std::vector<std::vector<std::vector<fs::path>>> roads = {one_by_one};
    std::reverse(one_by_one.begin(), one_by_one.end());
    roads.push_back(one_by_one);
    std::mt19937 random(seed * 7919);
    for (int r = 0; r < 4; ++r) {
      std::vector<fs::path> shuffled = files;
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      std::vector<std::vector<fs::path>> groups(1);
      for (const fs::path& file : shuffled) {
        if (!groups.back().empty() && random() % 2 == 0) groups.emplace_back();
        groups.back().push_back(file);
      }
      roads.push_back(groups);
    }
    for (const auto& road : roads) {
      const Outcome outcome = imported_in_groups(road);
      EXPECT_EQ(outcome.portfolio, at_once.portfolio) << road.size() << " imports";
      EXPECT_EQ(outcome.replaced, at_once.replaced) << road.size() << " imports";
    }
  }
}

}  // namespace positions_roads
