// The page asks a read again after a write when the read reads a table the
// write's answer names as written (hostTables.ts has the tables each read
// reads). Each write the page sends runs through the real dispatcher on a
// fresh copy of the empty database, of the database after its first import,
// and of a generated portfolio, every read before and after it: a read whose
// answer changed must read a table the answer names.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "zarn/testkit/table_access.hpp"

namespace {

using zarn::testing::CommandCall;
using zarn::testing::CommandFixture;
using zarn::testing::FixtureProgram;
using zarn::testing::Start;
using Tables = std::set<std::string>;

// "  name: ['a', 'b'],": each read's tables, by name.
std::map<std::string, Tables> front_end_tables() {
  std::ifstream in(ZARN_FRONT_END_TABLES, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  static const std::regex entry(R"(\n  (\w+): \[([^\]]*)\],)");
  static const std::regex name(R"('(\w+)')");
  std::map<std::string, Tables> out;
  for (auto e = std::sregex_iterator(text.begin(), text.end(), entry); e != std::sregex_iterator();
       ++e) {
    const std::string list = (*e)[2];
    Tables& tables = out[(*e)[1]];
    for (auto n = std::sregex_iterator(list.begin(), list.end(), name); n != std::sregex_iterator();
         ++n) {
      tables.insert((*n)[1]);
    }
  }
  return out;
}

std::string answer(FixtureProgram& program, const CommandCall& call) {
  try {
    return program.caller().call(call.command, call.args);
  } catch (const std::runtime_error& e) {
    return std::string("rejected: ") + e.what();
  }
}

bool meet(const Tables& a, const Tables& b) {
  for (const std::string& t : a) {
    if (b.contains(t)) return true;
  }
  return false;
}

TEST(Staleness, EveryReadAWriteChangesReadsATableItsAnswerNames) {
  const std::map<std::string, Tables> tables_read = front_end_tables();
  ASSERT_FALSE(tables_read.empty()) << "no tables read from " ZARN_FRONT_END_TABLES;
  const CommandFixture fixture;
  for (const auto& [start, name] : {std::pair{Start::Empty, "the empty database"},
                                    std::pair{Start::FirstImport, "the first import"},
                                    std::pair{Start::Onboarded, "a generated portfolio"}}) {
    for (const CommandCall& write : fixture.writes()) {
      SCOPED_TRACE(write.command + " on " + name);
      FixtureProgram program(fixture, start);
      std::vector<std::string> before;
      for (const CommandCall& read : fixture.reads()) before.push_back(answer(program, read));
      const auto outcome = program.caller().answer(write.command, write.args);
      // Every write finds what it changes in the portfolio; the other starts
      // may refuse one, which still names what it wrote before.
      if (start == Start::Onboarded) {
        ASSERT_TRUE(outcome.ok) << outcome.json_text;
      }
      const Tables written(outcome.written.begin(), outcome.written.end());
      for (std::size_t i = 0; i < fixture.reads().size(); ++i) {
        const CommandCall& read = fixture.reads()[i];
        if (answer(program, read) == before[i]) continue;
        ASSERT_TRUE(tables_read.contains(read.command)) << read.command;
        EXPECT_TRUE(meet(tables_read.at(read.command), written))
            << read.command << " " << read.args.dump() << " changed, and is not marked stale";
      }
    }
  }
}

}  // namespace
