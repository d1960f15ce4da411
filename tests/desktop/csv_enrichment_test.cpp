/*
 * Drives the two CSV import commands through their JSON interface and checks both the counts they
 * report and the columns they leave in the database. Each test makes its own databases, seeds the
 * rows an import may meet, writes a small CSV and passes its path as the command's argument. A
 * refused or failed import answers with plain error text in place of the JSON counts.
 */
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"

namespace zarn::testing {
namespace {

using nlohmann::ordered_json;

// Without a source the key is left out of the arguments altogether, not sent as null.
ordered_json path_arg(std::string_view key, const std::filesystem::path& path,
                      const char* source = nullptr) {
  ordered_json args = {{key, path.string()}};
  if (source) args["source"] = source;
  return args;
}

// VTI and BRKB already have market data rows and count as updates, SCHD gets a new row, and ZZZ is
// the one skipped.
TEST(CsvEnrichment, YieldsImportCountsAndRepeats) {
  CatalogDatabases db;
  db.seed(
      "INSERT INTO symbols (symbol, description) VALUES ('BRKB', 'Berkshire');"
      "INSERT INTO market_data (symbol) VALUES ('VTI'), ('BRKB');");
  // BRK.B reaches the stored BRKB through its undotted form.
  const auto path = db.write("yields.csv",
                             "Symbol,Description,30-day SEC yield,12-month yield\n"
                             "VTI,Total,1.2%,1.4%\n"
                             " BRK.B ,Berkshire,,0.5%\n"
                             "SCHD,Dividend,3.5%,+3.4%\n"
                             "ZZZ,Unknown,1%,1%\n");
  const std::string args = path_arg("yieldsCsvPath", path).dump();
  EXPECT_EQ(db.call("import_yields_from_csv", args).dump(),
            R"({"categories_updated":0,"market_data_inserted":1,"market_data_updated":2,)"
            R"("skipped":1})");
  // The plus and percent signs are dropped: `+3.4%` is stored as 3.4, not as 0.034.
  EXPECT_EQ(db.value("SELECT trailing_yield FROM market_data WHERE symbol = 'SCHD'"), "3.4");
  EXPECT_EQ(db.value("SELECT trailing_yield FROM market_data WHERE symbol = 'BRKB'"), "0.5");
  // An empty cell stores nothing, so this yield stays NULL although the row's other yield was
  // written.
  EXPECT_EQ(db.value("SELECT yield_30_day_sec FROM market_data WHERE symbol = 'BRKB'"), "NULL");
  // Importing the same file again changes no row: the three written before now count as skipped,
  // beside ZZZ.
  EXPECT_EQ(db.call("import_yields_from_csv", args).dump(),
            R"({"categories_updated":0,"market_data_inserted":0,"market_data_updated":0,)"
            R"("skipped":4})");
}

TEST(CsvEnrichment, LookupWritesCategoriesThenMarketData) {
  CatalogDatabases db;
  db.seed("INSERT INTO market_data (symbol) VALUES ('VTI');");
  const auto path = db.write("lookup.csv",
                             "Symbol,Description,Category,number_of_shares,PE(TTM),Yield (TTM),"
                             "current_price\n"
                             "VTI,Total,Equity,10,20,1.5%,$250.00\n"
                             "BND,Bond,nan,,,,$90\n"
                             "ZZZZ,Unknown,Other,,,,$5\n");
  // The counters add up to 5 for three rows, so they do not divide the rows among them: VTI alone
  // counts once for its category and once for its market data. The `nan` of BND is not written as
  // a category.
  EXPECT_EQ(
      db.call("enrich_portfolio_with_categories", path_arg("lookupCsvPath", path).dump()).dump(),
      R"({"categories_updated":1,"market_data_inserted":1,"market_data_updated":1,)"
      R"("skipped":2})");
  EXPECT_EQ(db.value("SELECT category FROM symbols WHERE symbol = 'VTI'"), "Equity");
  EXPECT_EQ(db.value("SELECT current_price FROM market_data WHERE symbol = 'BND'"), "90");
  EXPECT_EQ(db.value("SELECT trailing_pe FROM market_data WHERE symbol = 'VTI'"), "20");
}

TEST(CsvEnrichment, FileProblemsComeBeforeTheDatabase) {
  CatalogDatabases db;
  const auto rows =
      db.write("y.csv", "Symbol,Description,30-day SEC yield,12-month yield\nVTI,T,1,2\n");
  const auto header_only = db.write("h.csv", "Symbol,Description\n");
  const auto missing = db.dir / "missing.csv";
  EXPECT_EQ(db.call("import_yields_from_csv", path_arg("yieldsCsvPath", rows, "Demo").dump()),
            "demo portfolio is read-only");
  // With no data row there is nothing to write, so even the read-only demo source succeeds, with
  // zero counts.
  EXPECT_EQ(db.call("import_yields_from_csv", path_arg("yieldsCsvPath", header_only, "Demo").dump())
                .dump(),
            R"({"categories_updated":0,"market_data_inserted":0,"market_data_updated":0,)"
            R"("skipped":0})");
  // A missing file is reported ahead of the demo refusal.
  EXPECT_EQ(db.call("import_yields_from_csv", path_arg("yieldsCsvPath", missing, "Demo").dump()),
            "core error: i/o error: Yields CSV not found: " + missing.string());
  EXPECT_EQ(db.call("enrich_portfolio_with_categories",
                    path_arg("lookupCsvPath", missing, "Portfolio").dump()),
            "core error: i/o error: Lookup CSV not found: " + missing.string());
  // A yields file given to the lookup command fails in parsing: after Description its header has
  // none of the lookup columns.
  const std::string bad =
      db.call("enrich_portfolio_with_categories", path_arg("lookupCsvPath", rows).dump());
  EXPECT_TRUE(bad.starts_with("core error: csv parse error: ")) << bad;
  EXPECT_EQ(db.value("SELECT COUNT(*) FROM market_data"), "0");
}

}  // namespace
}  // namespace zarn::testing
