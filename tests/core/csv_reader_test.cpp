/*
 * Checks how CSV text is split into records and how a file's bytes become UTF-8. The Reader is
 * pulled one record at a time until next() returns nothing, and it throws a CoreError for a record
 * that is too long. Each record also carries the line and byte where it starts.
 */
#include "zarn/core/csv_import/csv_reader.hpp"

#include <gtest/gtest.h>

#include "zarn/core/csv_import/csv_file.hpp"
#include "zarn/core/error.hpp"

using zarn::csv::Reader;

namespace {

std::vector<std::vector<std::string>> all(std::string_view text) {
  Reader reader(text);
  std::vector<std::vector<std::string>> out;
  while (auto r = reader.next()) out.push_back(r->fields);
  return out;
}

}  // namespace

TEST(CsvReader, QuotingLineEndsAndBlankLines) {
  using Rows = std::vector<std::vector<std::string>>;
  // Blank lines give no record, and a doubled quote inside quotes reads as one.
  EXPECT_EQ(all("a,b\r\n\r\n\"$1,234.56\",\"say \"\"hi\"\"\"\n"),
            (Rows{{"a", "b"}, {"$1,234.56", "say \"hi\""}}));
  EXPECT_EQ(all("x,\"multi\nline\",\n\ny"), (Rows{{"x", "multi\nline", ""}, {"y"}}));
  EXPECT_EQ(all(" a , b \r"), (Rows{{" a ", " b "}}));
  EXPECT_EQ(all("\"ab\"cd,e"), (Rows{{"abcd", "e"}}));
  EXPECT_EQ(all(""), Rows{});
}

TEST(CsvReader, PositionsOfRecords) {
  Reader reader("h1,h2\n\n\"a\nb\",c\nd\n");
  const auto first = reader.next();
  const auto second = reader.next();
  const auto third = reader.next();
  EXPECT_EQ(first->line, 1u);
  EXPECT_EQ(second->line, 3u);
  EXPECT_EQ(second->byte, 7u);
  EXPECT_EQ(third->line, 5u);
  EXPECT_FALSE(reader.next().has_value());
}

TEST(CsvReader, Bom) {
  EXPECT_EQ(zarn::csv::strip_bom("\xEF\xBB\xBFSymbol"), "Symbol");
  EXPECT_EQ(zarn::csv::strip_bom("Symbol\xEF\xBB\xBF"), "Symbol\xEF\xBB\xBF");
}

// A record far longer than any broker row is refused as soon as its first
// megabyte is read, quoted or not; one just within the cap is a record.
TEST(CsvReader, EndlessLinesAreRefused) {
  const std::size_t cap = zarn::csv::kMaxRecordBytes;
  // Many letters, many separators and a quote that is never closed: the limit is on the whole
  // record, not on one field.
  for (const std::string& endless :
       {std::string(cap + 1, 'x'), std::string(cap + 1, ','), "\"" + std::string(cap + 10, 'x')}) {
    const std::string text = "a,b\n" + endless + "\nc,d\n";
    Reader reader(text);
    EXPECT_TRUE(reader.next());
    try {
      reader.next();
      ADD_FAILURE() << "an endless line was read";
    } catch (const zarn::CoreError& e) {
      EXPECT_STREQ(e.what(),
                   "csv parse error: line 2 is longer than 1 MiB, which no broker export holds");
    }
  }
  EXPECT_EQ(all(std::string(cap - 1, 'x') + "\nend").size(), 2u);
}

TEST(CsvFile, Utf16WithAByteOrderMarkReadsAsUtf8) {
  using zarn::csv::utf8_text;
  // "Sym,€\r\n" in both byte orders; a plain file stays as it is.
  EXPECT_EQ(utf8_text(std::string("\xFF\xFES\0y\0m\0,\0\xAC\x20\r\0\n\0", 16)),
            "Sym,\xE2\x82\xAC\r\n");
  // The lengths are given because the texts hold NUL characters, at which a plain literal would
  // end.
  EXPECT_EQ(utf8_text(std::string("\xFE\xFF\0S\0y\0m\0,\x20\xAC", 12)), "Sym,\xE2\x82\xAC");
  EXPECT_EQ(utf8_text("\xEF\xBB\xBFSym"), "\xEF\xBB\xBFSym");
  for (const std::string& broken : {std::string("\xFF\xFES\0y", 5),            // half a character
                                    std::string("\xFF\xFE\x00\xD8S\0", 6)}) {  // lone surrogate
    EXPECT_THROW(utf8_text(broken), zarn::CoreError);
  }
}
