/*
 * Runs an executor over a small command table and checks when a repeated read gets its earlier
 * answer back instead of running again. The read's handler puts a running count into its text, so
 * an unchanged number shows that the handler was not called. Sync commands answer within the call,
 * while a task's finishing work waits in the fixture's queue until a test delivers it. That gap
 * lets a test read while a task is still pending.
 */
#include "zarn/host/dispatch/kept_answers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "zarn/host/app_error.hpp"
#include "zarn/host/dispatch/executor.hpp"

using namespace zarn::host;
using dispatch::Json;
using dispatch::Kind;

namespace {

// A repeated read whose answer says how often it has run, a sync and a task
// command beside it, a task known to only read, and the tasks' answers held until the test delivers
// them.
struct Fixture {
  int runs = 0;
  AppContext app;
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::function<void()>> posted;
  dispatch::CommandTable table = [this] {
    using dispatch::arg;
    using dispatch::command;
    using dispatch::params;
    using dispatch::Text;
    dispatch::CommandTable t;
    t.add(command("get_sleeve_transactions", Kind::Sync, params(arg<Text>("sleeveId")),
                  [this](AppContext&, const std::string& id) {
                    // The throw comes before the count goes up, so a failed read leaves the number
                    // of the next good one unchanged.
                    if (id == "gone") throw AppError::message("no such sleeve");
                    return id + " read " + std::to_string(++runs);
                  }));
    t.add(command("write", Kind::Sync, params(), [](AppContext&) {}));
    t.add(command("task_write", Kind::Task, params(), [](AppContext&) {}));
    t.add(command("get_onboarding_state", Kind::Task, params(), [](AppContext&) {}));
    return t;
  }();
  // Declared last, so it is built after the table, app, mutex and queue it uses and is destroyed
  // before them. The lock and the wake-up pair with the wait in deliver_task.
  dispatch::Executor executor{table, app, [this](auto work) {
                                const std::lock_guard lock(mutex);
                                posted.push_back(std::move(work));
                                wake.notify_all();
                              }};

  std::string call(std::string_view name, const char* args = "{}") {
    std::string text;
    executor.invoke(name, Json::parse(args),
                    [&text](bool ok, std::string answer) { text = (ok ? "" : "error ") + answer; });
    return text;
  }
  std::string read(const char* args = R"({"sleeveId":"a"})") {
    return call("get_sleeve_transactions", args);
  }
  // The one task's answer, once its worker has posted it.
  void deliver_task() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wake.wait_for(lock, std::chrono::seconds(10), [this] { return !posted.empty(); }));
    // The work is taken out under the lock but run after the unlock, since work that posted again
    // would otherwise block on the same mutex. Clearing the queue assumes a single pending task.
    const auto work = std::move(posted.front());
    posted.clear();
    lock.unlock();
    work();
  }
};

TEST(KeptAnswers, ARepeatedReadIsAnsweredFromTheKeptTextUntilAnotherCommand) {
  Fixture f;
  EXPECT_EQ(f.read(), R"("a read 1")");
  EXPECT_EQ(f.read(), R"("a read 1")");
  EXPECT_EQ(f.read(R"({"sleeveId":"b"})"), R"("b read 2")");
  // The extra argument is enough to make this a different read: it runs as number 3 although
  // sleeve a already has a kept answer. The kept answer for b is still there afterwards, and the
  // write then drops both.
  EXPECT_EQ(f.read(R"({"sleeveId":"a","days":30})"), R"("a read 3")");
  EXPECT_EQ(f.read(R"({"sleeveId":"b"})"), R"("b read 2")");
  f.call("write");
  EXPECT_EQ(f.read(), R"("a read 4")");
  EXPECT_EQ(f.read(R"({"sleeveId":"b"})"), R"("b read 5")");
}

TEST(KeptAnswers, NothingIsKeptOrGivenWhileATaskThatMayWriteIsOnItsWay) {
  Fixture f;
  f.read();
  f.call("get_onboarding_state");
  EXPECT_EQ(f.read(), R"("a read 1")");
  f.deliver_task();
  EXPECT_EQ(f.read(), R"("a read 1")");
  // From here until delivery each read runs, giving 2 and then 3, and neither is kept. After
  // delivery the first read runs once more as 4, and only that one is repeated.
  f.call("task_write");
  EXPECT_EQ(f.read(), R"("a read 2")");
  EXPECT_EQ(f.read(), R"("a read 3")");
  f.deliver_task();
  EXPECT_EQ(f.read(), R"("a read 4")");
  EXPECT_EQ(f.read(), R"("a read 4")");
}

TEST(KeptAnswers, AFailureIsNotKeptAndTheNextDayReadsAgain) {
  Fixture f;
  EXPECT_EQ(f.read(R"({"sleeveId":"gone"})"), R"(error "no such sleeve")");
  EXPECT_EQ(f.read(R"({"sleeveId":"gone"})"), R"(error "no such sleeve")");
  const auto today = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17};
  std::chrono::system_clock::time_point now = today + std::chrono::hours(23);
  // The clock reads the local variable by reference, so adding to it moves the time: 23:00 and
  // 23:59 share a day, and one more minute is midnight of the 18th.
  f.app.clock = [&now] { return now; };
  EXPECT_EQ(f.read(), R"("a read 1")");
  now += std::chrono::minutes(59);
  EXPECT_EQ(f.read(), R"("a read 1")");
  now += std::chrono::minutes(1);
  EXPECT_EQ(f.read(), R"("a read 2")");
}

}  // namespace
