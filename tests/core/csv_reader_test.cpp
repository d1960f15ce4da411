#include "zarn/core/csv_import/csv_reader.hpp"

#include <gtest/gtest.h>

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
