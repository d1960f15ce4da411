#include "zarn/host/commands/allocation_decisions/stable_store.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using zarn::host::commands::StableStore;
using zarn::host::commands::TextStore;

// Runs of every length around the chunk size, each followed by one value
// made in place, checked only once all are in: a view taken early must
// survive every chunk begun after it, and the move of the store.
TEST(StableStore, ViewsOutliveLaterRunsAndTheStoresMove) {
  constexpr std::size_t kChunk = 8;
  StableStore<int> store(kChunk);
  std::vector<std::vector<int>> runs;
  std::vector<std::span<const int>> views;
  int next = 0;
  for (const std::size_t length : {3, 5, 1, 7, 8, 0, 9, 20, 2, 6, 8, 1}) {
    std::vector<int> run(length);
    std::iota(run.begin(), run.end(), next);
    next += static_cast<int>(length);
    views.push_back(store.add(run));
    runs.push_back(std::move(run));
    views.push_back({&store.emplace(next), 1});
    runs.push_back({next++});
  }

  const StableStore<int> moved = std::move(store);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(std::vector(views[i].begin(), views[i].end()), runs[i]) << "run " << i;
  }
}

TEST(StableStore, TextsAreCopiedOut) {
  TextStore texts(4);
  std::string row = "2026-12-16";
  const std::string_view date = texts.add(row);
  const std::string_view symbol = texts.add("AB");
  row.assign(row.size(), 'x');  // as SQLite reuses a row's buffer
  EXPECT_EQ(date, "2026-12-16");
  EXPECT_EQ(symbol, "AB");
  EXPECT_TRUE(texts.add("").empty());
}
