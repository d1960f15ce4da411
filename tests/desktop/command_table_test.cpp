#include "zarn/host/dispatch/command_table.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/dispatch/vocabulary.hpp"

using namespace zarn::host;
using namespace zarn::host::dispatch;

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string front_end_vocabulary() {
  return read_file(ZARN_FRONT_END_VOCABULARY);
}

// A change planted in the front-end's copy of a generated file.
struct Planted {
  const char* what;
  std::string from;  // replaced in the front-end's copy
  std::string to;
  std::string named;  // the line the mismatch names
};

void expect_each_found(const std::string& declared, const std::string& front_end,
                       const std::vector<Planted>& cases) {
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t at = front_end.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    std::string planted = front_end;
    planted.replace(at, c.from.size(), c.to);
    const auto mismatch = vocabulary_mismatch(declared, planted);
    ASSERT_TRUE(mismatch.has_value());
    EXPECT_NE(mismatch->find(c.named), std::string::npos) << *mismatch;
  }
}

struct PlantedRecord {
  std::string symbol;
  std::optional<double> price;
};

constexpr auto fields(json::Of<PlantedRecord>) {
  return std::tuple{
      json::field("symbol", &PlantedRecord::symbol),
      json::field("price", &PlantedRecord::price),
  };
}

namespace elsewhere {

// A second record under the first one's name.
struct PlantedRecord {
  std::string name;
};

constexpr auto fields(json::Of<PlantedRecord>) {
  return std::tuple{json::field("name", &PlantedRecord::name)};
}

}  // namespace elsewhere

// The front-end's command types are the back end's declarations: names,
// kinds, argument keys in order with their types, and result types.
TEST(CommandTable, FrontEndDeclaresTheCommandsAsTheBackEnd) {
  const auto mismatch =
      vocabulary_mismatch(script_vocabulary(build_command_table()), front_end_vocabulary());
  EXPECT_FALSE(mismatch.has_value()) << *mismatch;
}

// A command declared on one side and not the other, renamed or retyped, is
// found and named by its line.
TEST(CommandTable, VocabularyMismatchesAreFound) {
  const std::string declared = script_vocabulary(build_command_table());
  const std::string front_end = front_end_vocabulary();
  const std::vector<Planted> cases = {
      {"missing in the front-end", "  get_counterfactual: {", "  // get_counterfactual: {",
       "get_counterfactual"},
      {"argument retyped", "get_snapshot_holdings: { kind: 'sync'; args: { snapshotId: number",
       "get_snapshot_holdings: { kind: 'sync'; args: { snapshotId: string", "snapshotId: string"},
      {"optional argument made required", "get_modified_dietz: { kind: 'sync'; args: { days?:",
       "get_modified_dietz: { kind: 'sync'; args: { days:", "get_modified_dietz"},
      {"result retyped",
       "create_category: { kind: 'sync'; args: { name: string; source?: "
       "DataSource | null }; result: string[]",
       "create_category: { kind: 'sync'; args: { name: string; source?: DataSource | null }; "
       "result: string",
       "create_category"},
      {"kind changed", "import_fidelity_csvs: { kind: 'task'",
       "import_fidelity_csvs: { kind: 'sync'", "import_fidelity_csvs"},
      {"renamed in the front-end", "  get_sleeves: {", "  get_sleeve_list: {", "get_sleeve_list"},
      {"only in the front-end", "\n}\n",
       "\n  retired_command: { kind: 'sync'; args: Record<string, never>; result: null };\n}\n",
       "retired_command"},
  };
  expect_each_found(declared, front_end, cases);

  // And a command the back end adds without the front-end.
  CommandTable grown = build_command_table();
  grown.add(command("planted_command", Kind::Sync, params(arg<I64>("id"), source),
                    [](Db, std::int64_t, MaybeSource) {}));
  const auto mismatch = vocabulary_mismatch(script_vocabulary(grown), front_end);
  ASSERT_TRUE(mismatch.has_value());
  EXPECT_NE(mismatch->find("planted_command: { kind: 'sync'; args: { id: number; source?: "
                           "DataSource | null }; result: null }"),
            std::string::npos)
      << *mismatch;
}

// The front-end's record types are the back end's declarations: names, and
// fields in order with their types.
TEST(CommandTable, FrontEndDeclaresTheRecordsAsTheBackEnd) {
  const auto mismatch =
      vocabulary_mismatch(script_records(build_command_table()), read_file(ZARN_FRONT_END_RECORDS));
  EXPECT_FALSE(mismatch.has_value()) << *mismatch;
}

// A record field renamed, retyped, added or dropped on one side is found and
// named by its line.
TEST(CommandTable, RecordMismatchesAreFound) {
  const std::string declared = script_records(build_command_table());
  const std::string front_end = read_file(ZARN_FRONT_END_RECORDS);
  const std::vector<Planted> cases = {
      {"field renamed", "  close_price: number;", "  closePrice: number;", "closePrice"},
      {"field retyped", "  txn_count: number;", "  txn_count: string;", "txn_count: string"},
      {"null dropped", "  most_recent_date: string | null;", "  most_recent_date: string;",
       "most_recent_date: string"},
      {"input field made required", "  trailing_pe?: number | null;",
       "  trailing_pe: number | null;", "trailing_pe: number | null"},
      {"field only in the front-end", "export interface FetchedPrice {\n",
       "export interface FetchedPrice {\n  currency: string;\n", "currency: string"},
      {"field dropped in the front-end", "  as_of_date: string;\n", "", "as_of_date"},
  };
  expect_each_found(declared, front_end, cases);

  // And a record the back end adds, with its fields, through a command's answer.
  CommandTable grown = build_command_table();
  grown.add(command("planted_command", Kind::Sync, params(source),
                    [](Db, MaybeSource) { return std::vector<PlantedRecord>{}; }));
  const std::string grown_records = script_records(grown);
  EXPECT_NE(grown_records.find("export interface PlantedRecord {\n  symbol: string;\n  price: "
                               "number | null;\n}\n"),
            std::string::npos)
      << grown_records;
  EXPECT_TRUE(vocabulary_mismatch(grown_records, front_end).has_value());
}

// Two records of one name would reach the front-end as one interface: they are
// refused, named, within one command's answer and across two commands.
TEST(CommandTable, TwoRecordsOfOneNameAreRefused) {
  const auto refusal = [](const auto& declare) {
    try {
      declare();
    } catch (const std::logic_error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  const std::string within = refusal([] {
    command("planted_pair", Kind::Sync, params(source),
            [](Db, MaybeSource) { return std::pair<PlantedRecord, elsewhere::PlantedRecord>{}; });
  });
  EXPECT_NE(within.find("two records are named PlantedRecord: "), std::string::npos) << within;
  EXPECT_NE(within.find("elsewhere::PlantedRecord"), std::string::npos) << within;
  CommandTable grown = build_command_table();
  grown.add(command("planted_one", Kind::Sync, params(source),
                    [](Db, MaybeSource) { return PlantedRecord{}; }));
  grown.add(command("planted_two", Kind::Sync, params(source),
                    [](Db, MaybeSource) { return elsewhere::PlantedRecord{}; }));
  EXPECT_NE(refusal([&] { script_records(grown); }).find("two records are named PlantedRecord"),
            std::string::npos);
}

// The database is asked for before any argument is read, and the arguments are
// read in their declared order, each reaching the body as its value.
TEST(CommandTable, ArgumentsReachTheBodyInTheirDeclaredOrder) {
  AppContext app;  // no database set up
  const Command needs_db =
      command("needs_db", Kind::Sync, params(arg<Text>("name")), [](Db, const std::string&) {});
  const Command pair =
      command("pair", Kind::Sync, params(arg<Text>("name"), opt<I32>("days")),
              [](AppContext&, const std::string& name, std::optional<std::int32_t> days) {
                return name + ":" + std::to_string(days.value_or(-1));
              });
  EXPECT_EQ(pair.keys, (std::vector<std::string>{"name", "days"}));
  const auto run = [&](const Command& c, const char* payload) {
    const Json sent = Json::parse(payload);
    Args args(c.name, c.keys, &sent, app);
    json::Writer out;
    try {
      c.body(args, out);
    } catch (const Rejection& e) {
      return std::string(e.what());
    }
    return std::move(out).text();
  };
  EXPECT_EQ(run(needs_db, R"({"name":1})"),
            "state not managed for field `connMgr` on command `needs_db`. You must call "
            "`.manage()` before using this command");
  EXPECT_EQ(run(pair, R"({"days":"x","name":1})"),
            "invalid args `name` for command `pair`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(run(pair, R"({"days":7,"name":"a"})"), R"("a:7")");
  EXPECT_EQ(run(pair, R"({"name":"a"})"), R"("a:-1")");
}

TEST(CommandTable, NamesMatchExactly) {
  const auto table = build_command_table();
  EXPECT_NE(table.find("health_check"), nullptr);
  for (const char* name : {"Health_check", " health_check", "health_check ", "health", ""}) {
    EXPECT_EQ(table.find(name), nullptr) << '"' << name << '"';
  }
}

}  // namespace
