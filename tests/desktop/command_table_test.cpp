#include "dispatch/command_table.hpp"

#include <gtest/gtest.h>

#include <map>

using zarn::host::dispatch::build_command_table;
using zarn::host::dispatch::Kind;

namespace {

struct Entry {
  Kind kind;
  std::vector<std::string> keys;  // payload keys in declaration order
  bool operator==(const Entry&) const = default;
};

constexpr Kind S = Kind::Sync;
[[maybe_unused]] constexpr Kind T = Kind::Task;

// The IPC vocabulary: one line per command as the front-end calls it.
const std::map<std::string, Entry> kCommands = {
    {"health_check", {S, {}}},
    {"open_downloads_folder", {S, {}}},
    {"init_database", {S, {"source"}}},
    {"get_portfolio_data", {S, {"source"}}},
    {"export_portfolio_json", {S, {"source"}}},
};

TEST(CommandTable, RegistersExactlyTheVocabulary) {
  const auto table = build_command_table();
  std::map<std::string, Entry> registered;
  for (const auto* c : table.all()) registered.emplace(c->name, Entry{c->kind, c->keys});
  EXPECT_EQ(registered, kCommands);
}

TEST(CommandTable, NamesMatchExactly) {
  const auto table = build_command_table();
  EXPECT_NE(table.find("health_check"), nullptr);
  for (const char* name : {"Health_check", " health_check", "health_check ", "health", ""}) {
    EXPECT_EQ(table.find(name), nullptr) << '"' << name << '"';
  }
}

}  // namespace
