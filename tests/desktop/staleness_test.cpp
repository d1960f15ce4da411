// The page asks a read again after a write when the read reads a table the
// write writes, as the front-end's table map (hostTables.ts) has it. Each
// write the page sends runs on a fresh copy of a generated portfolio through
// the real dispatcher, every read before and after it: a read whose answer
// changed must be one the map marks stale.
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
using Tables = std::set<std::string>;

// "  name: ['a', 'b'],": each command's tables, by name.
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

TEST(Staleness, EveryReadAWriteChangesIsMarkedStale) {
  const std::map<std::string, Tables> tables = front_end_tables();
  ASSERT_FALSE(tables.empty()) << "no tables read from " ZARN_FRONT_END_TABLES;
  const CommandFixture fixture;
  for (const CommandCall& write : fixture.writes()) {
    SCOPED_TRACE(write.command);
    FixtureProgram program(fixture);
    std::vector<std::string> before;
    for (const CommandCall& read : fixture.reads()) before.push_back(answer(program, read));
    ASSERT_NO_THROW(program.caller().call(write.command, write.args));
    ASSERT_TRUE(tables.contains(write.command));
    for (std::size_t i = 0; i < fixture.reads().size(); ++i) {
      const CommandCall& read = fixture.reads()[i];
      if (answer(program, read) == before[i]) continue;
      ASSERT_TRUE(tables.contains(read.command)) << read.command;
      EXPECT_TRUE(meet(tables.at(read.command), tables.at(write.command)))
          << read.command << " " << read.args.dump() << " changed, and is not marked stale";
    }
  }
}

}  // namespace
