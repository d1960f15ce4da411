/*
 * Checks the loading of the lookup and yields CSV files, from the reading of single number texts
 * up to whole files. Each file test writes its content to a temporary directory and loads it from
 * there. Columns are found by header name in whatever order they stand. A number that does not
 * read leaves its field absent, while a fault in the header or in the shape of a row throws a
 * CoreError and nothing of the file is returned.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "zarn/core/csv_import/lookup.hpp"
#include "zarn/core/csv_import/lookup_yields_fields.hpp"
#include "zarn/core/csv_import/yields.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace zarn::csv_import {
namespace {

using Reading = std::optional<double> (*)(std::string_view);

// A reader function, a text and the number it has to give; no value means the text must be
// refused, which is not the same as 0.
struct NumberCase {
  Reading reading;
  const char* text;
  std::optional<double> expected;
};

TEST(LookupYieldsFields, NumberReadings) {
  const auto plain = zarn::text::parse_plain_text;
  const auto percent = zarn::text::parse_percent_text;
  const auto money = zarn::text::parse_money_text;
  // A percent keeps its written scale, so "4.5%" reads as 4.5 and not 0.045, and its sign has to
  // come last. Parentheses make an amount negative, so "(-5.00)" carries two signs and is refused.
  const NumberCase cases[] = {
      {plain, " 12.5 ", 12.5},
      {plain, "1,000", 1000.0},
      {plain, ".5", 0.5},
      {plain, "5.", 5.0},
      {plain, "-1e3", -1000.0},
      {plain, "$5", std::nullopt},
      {plain, "", std::nullopt},
      {plain, " nan ", std::nullopt},
      {percent, "4.5%", 4.5},
      {percent, "+1.2%", 1.2},
      {percent, " 4.25 % ", 4.25},
      {percent, "1%2", std::nullopt},
      {percent, "n/a", std::nullopt},
      {percent, "nan", std::nullopt},
      {percent, "%", std::nullopt},
      {percent, "  ", std::nullopt},
      {money, "$1,234.56", 1234.56},
      {money, "$ 12.00", 12.0},
      {money, "-$1,234.50", -1234.5},
      {money, "--", std::nullopt},
      {money, "NaN", std::nullopt},
      {money, "(5.00)", -5.0},
      {money, "($1,234.50)", -1234.5},
      {money, "(-5.00)", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(c.reading(c.text), c.expected) << '"' << c.text << '"';
  }
}

class LookupYieldsFiles : public ::testing::Test {
 protected:
  // Binary mode keeps line ends and raw bytes as given. Writing the same name again replaces the
  // file, which FailuresAreAllOrNothing relies on when it reuses bad.csv.
  std::string write(const std::string& name, std::string_view content) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  testing::TempDir dir_;
};

TEST_F(LookupYieldsFiles, LookupRowsByHeaderName) {
  const std::string path = write("lookup.csv",
                                 "\xEF\xBB\xBF"
                                 "Symbol,Extra,Description,Category,number_of_shares,PE(TTM),"
                                 "Yield (TTM),current_price\n"
                                 " VTI ,x, Total Market , Growth ,12.5,22.1,1.4%,\"$1,234.56\"\r\n"
                                 "BND,,Bond, nan ,\"1,000\",n/a,,--\n"
                                 "\n"
                                 "FXAIX,,,NaN,nan,,+2%,$ 12.00\n");
  // The blank line gives no record, so four lines after the header make three rows.
  const std::vector<LookupRecord> rows = load_lookup_csv(path);
  ASSERT_EQ(rows.size(), 3u);

  EXPECT_EQ(rows[0].symbol, "VTI");
  EXPECT_EQ(rows[0].description, "Total Market");
  EXPECT_EQ(rows[0].category, "Growth");
  EXPECT_EQ(rows[0].number_of_shares, 12.5);
  EXPECT_EQ(rows[0].pe_ttm, 22.1);
  EXPECT_EQ(rows[0].yield_ttm, 1.4);
  EXPECT_EQ(rows[0].current_price, 1234.56);
  // The file has no such column, and that is no error.
  EXPECT_EQ(rows[0].current_value, std::nullopt);

  EXPECT_EQ(rows[1].category, std::nullopt);
  EXPECT_EQ(rows[1].number_of_shares, 1000.0);
  EXPECT_EQ(rows[1].pe_ttm, std::nullopt);
  EXPECT_EQ(rows[1].yield_ttm, std::nullopt);
  EXPECT_EQ(rows[1].current_price, std::nullopt);

  // An empty description stays an empty text. The category check below minds letter case: "nan"
  // was taken as no category in the row above, "NaN" is kept as a text.
  EXPECT_EQ(rows[2].description, "");
  EXPECT_EQ(rows[2].category, "NaN");
  EXPECT_EQ(rows[2].number_of_shares, std::nullopt);
  EXPECT_EQ(rows[2].yield_ttm, 2.0);
  EXPECT_EQ(rows[2].current_price, 12.0);
}

TEST_F(LookupYieldsFiles, YieldsRowsWithoutOptionalColumns) {
  const std::string path = write("yields.csv",
                                 "12-month yield,Symbol,30-day SEC yield,Description,ticker\r\n"
                                 "+3.1%, SCHD ,4.25%,Dividend,\r\n"
                                 "n/a,VTI,,Total,VTI\r\n");
  const std::vector<YieldsRecord> rows = load_yields_csv(path);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].symbol, "SCHD");
  EXPECT_EQ(rows[0].yield_12_month, 3.1);
  EXPECT_EQ(rows[0].yield_30_day_sec, 4.25);
  // The ticker column is there but empty in this row, the value column is not there at all; both
  // give no value.
  EXPECT_EQ(rows[0].ticker, std::nullopt);
  EXPECT_EQ(rows[0].value, std::nullopt);
  EXPECT_EQ(rows[1].yield_12_month, std::nullopt);
  EXPECT_EQ(rows[1].yield_30_day_sec, std::nullopt);
  EXPECT_EQ(rows[1].ticker, "VTI");
}

TEST_F(LookupYieldsFiles, EmptyFilesLoadEvenWithoutRequiredColumns) {
  EXPECT_TRUE(load_yields_csv(write("empty.csv", "")).empty());
  // Without a data row the header is not judged: neither the missing columns here nor the doubled
  // Symbol below is an error, though both are once a row follows.
  EXPECT_TRUE(load_yields_csv(write("header.csv", "symbol,Nothing\n")).empty());
  EXPECT_TRUE(load_lookup_csv(write("dup.csv", "Symbol,Symbol\n")).empty());
}

TEST_F(LookupYieldsFiles, FailuresAreAllOrNothing) {
  const std::string yields_header = "Symbol,Description,30-day SEC yield,12-month yield\n";
  const std::string lookup_header =
      "Symbol,Description,number_of_shares,PE(TTM),Yield (TTM),current_price\n";
  struct Case {
    bool lookup;
    std::string content;
    std::string expected;  // part of the display text
  };
  // In the short-row case the first row, A,B,1,2, is sound and C,D,3 has three fields instead of
  // four; the load has to throw and not return the good row.
  const Case cases[] = {
      {true, "Symbol,Description,PE(TTM),Yield (TTM),current_price\nA,B,1,2,3\n",
       "missing field `number_of_shares`"},
      // Every missing column at once, before the rows' shapes: a file of
      // another kind is told by what it lacks.
      {true, "Symbol,Description,Quantity\nA,B\n",
       "missing fields `number_of_shares`, `PE(TTM)`, `Yield (TTM)`, `current_price`"},
      {false, "Symbol,Description,30-day SEC yield\nA,B,1%\n", "missing field `12-month yield`"},
      {false, "symbol,Description,30-day SEC yield,12-month yield\nA,B,1,2\n",
       "missing field `Symbol`"},
      {false, yields_header + "A,B,1,2\nC,D,3\n", "found record with 3 fields"},
      {false, yields_header + "A,B,1,2,5\n", "found record with 5 fields"},
      {false, "Symbol,Description,30-day SEC yield,12-month yield,Symbol\nA,B,1,2,A\n",
       "duplicate field `Symbol`"},
      {true, lookup_header + "A,B\xFF,1,2,3,4\n", "invalid UTF-8 in field `Description`"},
  };
  for (const Case& c : cases) {
    const std::string path = write("bad.csv", c.content);
    try {
      // The two loaders return different types; casting both to void gives the conditional one
      // type.
      c.lookup ? (void)load_lookup_csv(path) : (void)load_yields_csv(path);
      ADD_FAILURE() << "loaded: " << c.content;
    } catch (const CoreError& e) {
      EXPECT_EQ(e.kind(), CoreError::Kind::Csv) << c.content;
      EXPECT_TRUE(std::string(e.what()).starts_with("csv parse error: ")) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Bytes that are not UTF-8 in a column no field reads are not looked at.
  EXPECT_EQ(load_yields_csv(write("ok.csv",
                                  "Other,Symbol,Description,30-day SEC yield,"
                                  "12-month yield\n\xFF,A,B,1,2\n"))
                .size(),
            1u);
}

TEST_F(LookupYieldsFiles, PathsThatCannotBeRead) {
  const std::string missing = (dir_ / "nope.csv").string();
  // Returns "loaded" when nothing is thrown, so a load that wrongly succeeds shows up as a text
  // that does not match.
  const auto message = [](auto&& load) {
    try {
      load();
    } catch (const CoreError& e) {
      EXPECT_EQ(e.kind(), CoreError::Kind::Io);
      return std::string(e.what());
    }
    return std::string("loaded");
  };
  EXPECT_EQ(message([&] { load_yields_csv(missing); }),
            "i/o error: Yields CSV not found: " + missing);
  EXPECT_EQ(message([&] { load_lookup_csv(missing); }),
            "i/o error: Lookup CSV not found: " + missing);
  // A directory exists, so it gets past the not-found message and is refused with the system's own
  // text.
  EXPECT_EQ(message([&] { load_yields_csv(dir_.path().string()); }),
            "i/o error: Is a directory (os error 21)");
}

}  // namespace
}  // namespace zarn::csv_import
