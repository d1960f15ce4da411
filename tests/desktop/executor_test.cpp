#include "dispatch/executor.hpp"

#include <gtest/gtest.h>

#include <future>
#include <new>
#include <thread>

#include "app_error.hpp"
#include "history_test_support.hpp"

using namespace zarn::host;
using dispatch::Args;
using dispatch::Json;
using dispatch::Kind;

namespace {

// Answers posted to the "main thread" wait here until the test runs them.
struct MainQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::function<void()>> work;

  void post(std::function<void()> w) {
    const std::lock_guard lock(mutex);
    work.push_back(std::move(w));
    wake.notify_all();
  }
  void run_one() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wake.wait_for(lock, std::chrono::seconds(10), [&] { return !work.empty(); }));
    auto w = std::move(work.front());
    work.erase(work.begin());
    lock.unlock();
    w();
  }
};

struct Answer {
  int count = 0;
  bool ok = false;
  std::string text;
  std::thread::id thread;
};

dispatch::CommandTable test_table() {
  dispatch::CommandTable t;
  const auto throwing = [](std::string name, auto thrower) {
    return dispatch::Command{std::move(name), Kind::Sync, {}, [thrower](Args&) -> Json {
                               thrower();
                               return nullptr;
                             }};
  };
  t.add({"echo", Kind::Sync, {"symbol"}, [](Args& a) { return Json(a.text("symbol")); }});
  t.add({"task_echo", Kind::Task, {"symbol"}, [](Args& a) { return Json(a.text("symbol")); }});
  t.add({"nothing", Kind::Sync, {}, [](Args&) { return Json(nullptr); }});
  t.add(throwing("app_error", [] { throw AppError::demo_read_only(); }));
  t.add(throwing("core_error", [] { throw zarn::CoreError::io("disk gone"); }));
  t.add(throwing("bad_alloc", [] { throw std::bad_alloc(); }));
  t.add(throwing("json_error", [] { [[maybe_unused]] const Json j = Json::parse("{"); }));
  t.add(throwing("unknown", [] { throw 42; }));
  t.add({"bad_utf8", Kind::Sync, {}, [](Args&) { return Json("\xff"); }});
  return t;
}

struct Fixture {
  AppContext app;
  MainQueue main;
  dispatch::CommandTable table = test_table();
  dispatch::Executor executor{table, app, [this](auto w) { main.post(std::move(w)); }};

  bool invoke(std::string_view name, std::optional<Json> payload, Answer& answer) {
    return executor.invoke(name, std::move(payload), [&answer](bool ok, std::string text) {
      ++answer.count;
      answer.ok = ok;
      answer.text = std::move(text);
      answer.thread = std::this_thread::get_id();
    });
  }
};

TEST(Executor, SyncCommandsAnswerOnTheCallingThreadBeforeReturning) {
  Fixture f;
  Answer a;
  ASSERT_TRUE(f.invoke("echo", Json::parse(R"({"symbol":"VTI","extra":1})"), a));
  EXPECT_EQ(a.count, 1);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.text, R"("VTI")");
  EXPECT_EQ(a.thread, std::this_thread::get_id());

  Answer n;
  ASSERT_TRUE(f.invoke("nothing", std::nullopt, n));
  EXPECT_EQ(n.text, "null");
}

TEST(Executor, TaskCommandsRunOnAWorkerAndAnswerThroughTheMainThread) {
  Fixture f;
  Answer ok;
  Answer refused;
  ASSERT_TRUE(f.invoke("task_echo", Json::parse(R"({"symbol":"BND"})"), ok));
  ASSERT_TRUE(f.invoke("task_echo", Json::object(), refused));
  EXPECT_EQ(ok.count + refused.count, 0);  // nothing is answered off the main thread
  f.main.run_one();
  f.main.run_one();
  EXPECT_EQ(ok.count, 1);
  EXPECT_EQ(ok.text, R"("BND")");
  EXPECT_EQ(ok.thread, std::this_thread::get_id());
  EXPECT_EQ(refused.count, 1);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(
      refused.text,
      R"("invalid args `symbol` for command `task_echo`: command task_echo missing required key symbol")");
}

TEST(Executor, EveryFailureBecomesItsTextOnce) {
  Fixture f;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"app_error", R"("demo portfolio is read-only")"},
      {"core_error", R"("core error: i/o error: disk gone")"},
      {"bad_alloc", R"("out of memory")"},
      {"unknown", R"("unknown error")"},
  };
  for (const auto& [name, text] : cases) {
    Answer a;
    ASSERT_TRUE(f.invoke(name, Json::object(), a));
    EXPECT_EQ(a.count, 1) << name;
    EXPECT_FALSE(a.ok) << name;
    EXPECT_EQ(a.text, text) << name;
  }
  Answer a;
  ASSERT_TRUE(f.invoke("json_error", Json::object(), a));
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.text.starts_with(R"("[json.exception.)")) << a.text;
}

TEST(Executor, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  Fixture f;
  Answer a;
  ASSERT_TRUE(f.invoke("bad_utf8", Json::object(), a));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.text, "\"\xEF\xBF\xBD\"");

  // A real command whose work succeeds with such a path: a backup into a
  // data folder named in Latin-1.
  zarn::testing::HistoryDatabases dbs;
  AppContext app{.conn_mgr = std::shared_ptr<ConnectionManager>(std::shared_ptr<void>(), &dbs.mgr),
                 .data_dir = dbs.dir / "caf\xE9",
                 .resource_dir = dbs.dir.path(),
                 .market_base_url = ""};
  const dispatch::CommandTable table = dispatch::build_command_table();
  dispatch::Executor executor(table, app, [](auto) {});
  Answer backup;
  ASSERT_TRUE(executor.invoke("backup_database", Json::parse(R"({"backupPath":null})"),
                              [&](bool ok, std::string text) {
                                backup.ok = ok;
                                backup.text = std::move(text);
                              }));
  EXPECT_TRUE(backup.ok) << backup.text;
  const std::string folder = (dbs.dir / "caf\xEF\xBF\xBD").string();
  EXPECT_TRUE(backup.text.starts_with("\"Database backed up to: " + folder + "/zarn_backup_"))
      << backup.text;
  EXPECT_TRUE(backup.text.ends_with(".db\"")) << backup.text;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app.data_dir), {}), 1);
}

TEST(Executor, UnknownNamesAreNotTaken) {
  Fixture f;
  Answer a;
  EXPECT_FALSE(f.invoke("Echo", Json::object(), a));
  EXPECT_FALSE(f.invoke("echo ", Json::object(), a));
  EXPECT_EQ(a.count, 0);
}

TEST(Executor, TasksTakenBeforeShutdownAreStillAnswered) {
  AppContext app;
  const auto table = test_table();
  std::vector<std::function<void()>> posted;
  std::mutex mutex;
  Answer a;
  {
    dispatch::Executor executor(table, app, [&](auto w) {
      const std::lock_guard lock(mutex);
      posted.push_back(std::move(w));
    });
    for (int i = 0; i < 20; ++i) {
      executor.invoke("task_echo", Json::parse(R"({"symbol":"X"})"),
                      [&a](bool, std::string) { ++a.count; });
    }
  }
  for (auto& w : posted) w();
  EXPECT_EQ(a.count, 20);
}

}  // namespace
