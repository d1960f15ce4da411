/*
 * Imports two small positions exports, five days apart, and checks the resulting figures against
 * sums worked out by hand. The first test follows one total, pending line included, through the
 * import answer, the position list, the history, the change, the Dietz values and a new snapshot.
 * The second sets a category before or after the later import and expects the same split into
 * ballast and in-market value. Both import the December 10 file first, so that it is the older of
 * two snapshots.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "zarn/host/commands/cash_flows.hpp"
#include "zarn/host/commands/categories.hpp"
#include "zarn/host/commands/csv.hpp"
#include "zarn/host/commands/portfolio.hpp"
#include "zarn/host/commands/snapshot.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/dated_file.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using zarn::testing::write_dated_file;

namespace {

// December 16, 2024, one day after the later export, is passed as a fixed day to the calls that
// take one.
const zarn::text::Date kDayAfterExports{std::chrono::year(2024), std::chrono::month(12),
                                        std::chrono::day(16)};

// Seven columns. Amounts of a thousand or more are quoted in the rows because they contain commas,
// and the money market rows leave quantity, price and cost empty.
constexpr const char* kExportHeader =
    "Account Name,Symbol,Description,Quantity,Last Price,Current Value,Cost Basis Total\n";

// Two positions exports of one account. Dec 10: 10,000 + 8,300 + 3,462 =
// 21,762.00. Dec 15: the holdings come to 10,600 + 9,000 + 3,610.50 + 2,000 =
// 25,210.50 and the broker's account total, with the pending line, to
// 24,960.50.
constexpr const char* kDecember10 =
    "Brokerage,VTI,Total Stock,40,$250.00,\"$10,000.00\",\"$9,000.00\"\n"
    "Brokerage,SPAXX**,HELD IN MONEY MARKET,,,\"$8,300.00\",\n"
    "Brokerage,VXUS,Total International,60,$57.70,\"$3,462.00\",\"$3,000.00\"\n";
// The last row has a current value of -$250.00 and nothing else after its name, which is the gap
// between 25,210.50 and 24,960.50.
constexpr const char* kDecember15 =
    "Brokerage,VTI,Total Stock,40,$265.00,\"$10,600.00\",\"$9,000.00\"\n"
    "Brokerage,SPAXX**,HELD IN MONEY MARKET,,,\"$9,000.00\",\n"
    "Brokerage,VXUS,Total International,60,$60.175,\"$3,610.50\",\"$3,000.00\"\n"
    "Brokerage,BND,Total Bond,25,$80.00,\"$2,000.00\",\"$2,100.00\"\n"
    "Brokerage,Pending Activity,,,,-$250.00,\n";

// Fresh databases plus the two exports. Each import writes its file with a given modification
// time; the stored snapshot is later looked up under that day, so changing the time moves the
// snapshot.
struct TwoExports : zarn::testing::ManagedDatabases {
  HoldingsImportResult import(const char* name, const char* rows, const char* modified) {
    const auto path = dir / name;
    write_dated_file(path, std::string(kExportHeader) + rows, modified);
    return import_fidelity_csvs(mgr, {path.string()});
  }
  HoldingsImportResult december_10() {
    return import("Dec10.csv", kDecember10, "2024-12-10 12:00:00");
  }
  HoldingsImportResult december_15() {
    return import("Dec15.csv", kDecember15, "2024-12-15 12:00:00");
  }
  void money_market() { update_symbol_category(mgr, "SPAXX**", "Money Market", std::nullopt); }
  zarn::PortfolioChanges changes() {
    return get_portfolio_changes(mgr, std::nullopt, std::nullopt, kDayAfterExports);
  }
};

// Adds every listed row, pending ones too. A pending row's negative value lowers the sum, which is
// how the list reaches the broker's total.
double sum_of_listed_rows(const std::vector<zarn::PortfolioSymbolRow>& rows) {
  return std::accumulate(rows.begin(), rows.end(), 0.0,
                         [](double sum, const auto& r) { return sum + r.total_value; });
}

}  // namespace

TEST(Figures, OneTotalWithThePendingLine) {
  TwoExports db;
  EXPECT_NEAR(db.december_10().total_value, 21762.00, 1e-9);
  const HoldingsImportResult answer = db.december_15();
  EXPECT_NEAR(answer.total_value, 24960.50, 1e-9);
  // The pending line is no holding: four symbols, four positions.
  EXPECT_EQ(answer.symbols, 4u);
  EXPECT_EQ(answer.holdings, 4u);

  // The list, its pending row included, adds up to the same total.
  const std::vector<zarn::PortfolioSymbolRow> rows = get_portfolio_data(db.mgr, std::nullopt);
  // Four positions and the pending row, which is listed last.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back().symbol, "Pending Activity");
  EXPECT_TRUE(rows.back().pending);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.pending; }), 1);
  EXPECT_NEAR(sum_of_listed_rows(rows), 24960.50, 1e-9);

  const std::vector<zarn::SnapshotSummary> history =
      get_portfolio_history(db.mgr, std::nullopt, std::nullopt, kDayAfterExports);
  ASSERT_EQ(history.size(), 2u);
  // The newest snapshot comes first, so index 0 is December 15 and index 1 is December 10.
  EXPECT_NEAR(history[0].total_value, 24960.50, 1e-9);

  // The change over the two exports is the card's rise: 24,960.50 - 21,762.00.
  const zarn::PortfolioChanges change = db.changes();
  EXPECT_NEAR(change.total_change, 3198.50, 1e-9);
  // The base is the older total: 3,198.50 of 21,762.00 is about 14.70 percent.
  EXPECT_NEAR(change.total_change_percent, 3198.50 / 21762.00 * 100, 1e-9);

  const ModifiedDietzResult dietz =
      get_modified_dietz(db.mgr, std::nullopt, std::nullopt, kDayAfterExports);
  EXPECT_NEAR(dietz.beginning_value, 21762.00, 1e-9);
  EXPECT_NEAR(dietz.ending_value, 24960.50, 1e-9);

  // A snapshot of the current holdings stores the same total.
  EXPECT_NEAR(create_snapshot(db.mgr, "2024-12-16", std::nullopt, kDayAfterExports).total_value,
              24960.50, 1e-9);
}

TEST(Figures, CategorisingAfterTheImportReadsAsCategorisingBefore) {
  // By hand: ballast (SPAXX**) 8,300 -> 9,000, +700; in-market 13,462.00 ->
  // 15,960.50 (the pending line has no category), +2,498.50.
  TwoExports before;
  before.december_10();
  before.money_market();
  before.december_15();
  TwoExports after;
  after.december_10();
  after.december_15();
  after.money_market();

  // Both orders go through the same checks, so a figure that depended on when the category was set
  // would fail for one of them.
  for (TwoExports* db : {&before, &after}) {
    const zarn::PortfolioChanges change = db->changes();
    EXPECT_NEAR(change.ballast_change, 700.00, 1e-9);
    EXPECT_NEAR(change.in_market_change, 2498.50, 1e-9);
    // In the second database this snapshot was stored while SPAXX** had no category, so the 8,300
    // can only come from applying today's category when the snapshot is read.
    EXPECT_NEAR(change.oldest_snapshot.ballast_value, 8300.00, 1e-9);
    // 10,600 + 3,610.50 + 2,000 - 250 = 15,960.50. Holdings without a category count as in-market,
    // and so does the pending line.
    EXPECT_NEAR(change.newest_snapshot.in_market_value, 15960.50, 1e-9);
    const auto history =
        get_portfolio_history(db->mgr, std::nullopt, std::nullopt, kDayAfterExports);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NEAR(history[0].ballast_value, 9000.00, 1e-9);
    EXPECT_NEAR(history[1].in_market_value, 13462.00, 1e-9);
  }
  // What is stored stays as it was imported.
  const double stored = after.on_user([](zarn::db::Connection& conn) {
    // Reads the table directly, since the history functions would return the split recomputed with
    // the current categories.
    return conn.query_row<double>(
        "SELECT ballast_value FROM portfolio_snapshots WHERE snapshot_date = '2024-12-10'", {},
        [](const zarn::db::Row& r) { return r.get_double(0); });
  });
  // No ballast was known at the December 10 import, so the column holds exactly zero and needs no
  // tolerance. Setting the category later did not rewrite it.
  EXPECT_EQ(stored, 0.0);
}
