#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>

#include "zarn/host/dispatch/executor.hpp"
#include "zarn/host/heap_policy.hpp"

using namespace zarn::host;
using dispatch::Json;
using dispatch::Kind;

namespace {

constexpr std::size_t kMiB = 1 << 20;

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

dispatch::CommandTable table() {
  dispatch::CommandTable t;
  // Reads nothing: what the test watches is the memory of the request itself.
  t.add(dispatch::command("take", Kind::Sync, dispatch::params(), [](AppContext&) {}));
  return t;
}

// Runs one call and lets go of its answer; the resident memory after it.
std::size_t resident_after(dispatch::Executor& executor, std::string_view name, Json payload) {
  std::promise<void> answered;
  EXPECT_TRUE(executor.invoke(name, std::move(payload),
                              [&](const dispatch::Outcome&) { answered.set_value(); }));
  answered.get_future().wait();
  return resident_bytes();
}

}  // namespace

// The program keeps freed memory for the next answers; one request far larger
// than those (some 300 MB at its height) must not leave its memory kept.
struct HeapMemory : ::testing::Test {
  HeapMemory() { keep_freed_heap_memory(); }
  AppContext app;
  const dispatch::CommandTable commands = table();
  dispatch::Executor executor{commands, app, [](auto work) { work(); }};
  const std::size_t baseline = resident_bytes();
};

TEST_F(HeapMemory, ALargeRequestIsGivenBackOnceAnswered) {
  Json ids = Json::array();
  for (int i = 0; i < 3'000'000; ++i) ids.push_back("sleeve-" + std::to_string(i));
  EXPECT_LT(resident_after(executor, "take", {{"ids", std::move(ids)}}), baseline + 64 * kMiB);
}
