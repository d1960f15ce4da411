/*
 * Drives dispatch::Executor with small command tables and a queue that plays the main thread. A
 * call goes in through invoke or invoke_request, its work runs on the executor's threads, and the
 * finished answer is posted to the queue as a closure. Nothing reaches a test's reply until the
 * test takes that closure out with run_one, so results are checked only after one run_one for each
 * expected answer. Later tests put local servers that hang or hold back their answers behind the
 * fetch commands, to show that slow transfers block neither other work nor shutdown.
 */
#include "zarn/host/dispatch/executor.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <new>
#include <numeric>
#include <sstream>
#include <thread>

#include "table_caller.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

using namespace zarn::host;
using dispatch::Json;
using dispatch::Kind;

namespace {

// Answers posted to the "main thread" wait here until the test runs them.
struct MainQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::function<void()>> work;

  // Called from the executor's threads while the test thread may be waiting in run_one, so the
  // queue is changed only under the mutex.
  void post(std::function<void()> w) {
    const std::lock_guard lock(mutex);
    work.push_back(std::move(w));
    wake.notify_all();
  }
  // Runs the oldest posted answer on the calling thread, waiting up to ten seconds for one. On a
  // timeout ASSERT_TRUE leaves only this function, so the test goes on with its answer unset and
  // its own checks fail too.
  void run_one() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wake.wait_for(lock, std::chrono::seconds(10), [&] { return !work.empty(); }));
    auto w = std::move(work.front());
    work.erase(work.begin());
    // The lock is released before the closure runs, so a closure that posts more work, or a worker
    // posting meanwhile, does not block on it.
    lock.unlock();
    w();
  }
};

// What one reply delivered. The count tells an answer given twice from one given once, and the
// thread is the one the reply ran on, not the one that ran the command.
struct Answer {
  int count = 0;
  bool ok = false;
  std::string text;
  std::thread::id thread;
};

// A thread id as text, because a command's result has to be turned into JSON and an id has only
// comparison and stream output.
std::string thread_name() {
  std::ostringstream name;
  name << std::this_thread::get_id();
  return name.str();
}

// One command for each way a call can end: a value, no value, five kinds of exception, and text
// that is not UTF-8. The two echo commands share one body and differ only in Sync and Task, so a
// difference between their answers comes from the kind.
dispatch::CommandTable test_table() {
  using dispatch::arg;
  using dispatch::command;
  using dispatch::params;
  using dispatch::Text;
  dispatch::CommandTable t;
  const auto throwing = [](std::string name, auto thrower) {
    return command(std::move(name), Kind::Sync, params(), [thrower](AppContext&) { thrower(); });
  };
  const auto echo = [](AppContext&, const std::string& symbol) { return symbol; };
  t.add(command("echo", Kind::Sync, params(arg<Text>("symbol")), echo));
  t.add(command("task_echo", Kind::Task, params(arg<Text>("symbol")), echo));
  t.add(command("nothing", Kind::Sync, params(), [](AppContext&) {}));
  t.add(throwing("app_error", [] { throw AppError::demo_read_only(); }));
  t.add(throwing("core_error", [] { throw zarn::CoreError::io("disk gone"); }));
  t.add(throwing("bad_alloc", [] { throw std::bad_alloc(); }));
  // An object that is opened and never closed makes the JSON library throw its own parse error.
  t.add(throwing("json_error", [] { [[maybe_unused]] const Json j = Json::parse("{"); }));
  // An int does not derive from std::exception, so a handler for that class alone would miss it.
  t.add(throwing("unknown", [] { throw 42; }));
  t.add(command("bad_utf8", Kind::Sync, params(), [](AppContext&) { return std::string("\xff"); }));
  t.add(command("thread", Kind::Sync, params(), [](AppContext&) { return thread_name(); }));
  return t;
}

// Members are destroyed in reverse order, so the executor goes first, while the queue its lambda
// posts to still exists. Moving it above main would let a late post reach a destroyed queue.
struct Fixture {
  AppContext app;
  MainQueue main;
  dispatch::CommandTable table = test_table();
  dispatch::Executor executor{table, app, [this](auto w) { main.post(std::move(w)); }};

  // The reply keeps a reference to the answer, which must therefore live until the matching
  // run_one. The result says whether the executor took the call, not whether the command
  // succeeded.
  bool invoke(std::string_view name, std::optional<Json> payload, Answer& answer) {
    return executor.invoke(name, std::move(payload), [&answer](dispatch::Outcome reply) {
      ++answer.count;
      answer.ok = reply.ok;
      answer.text = std::move(reply.json_text);
      answer.thread = std::this_thread::get_id();
    });
  }
};

// Every call's work is off the main thread; sync commands, whether handed
// over decoded or as the bridge's text, run on one thread in their order.
TEST(Executor, SyncCommandsRunInArrivalOrderOffTheMainThread) {
  Fixture f;
  std::vector<Answer> answers(30);
  // Filled only by replies, which run on the test thread inside run_one, so it needs no lock.
  std::vector<int> order;
  for (int i = 0; i < 30; ++i) {
    const auto reply = [&answers, &order, i](dispatch::Outcome reply) {
      // The old count is read before the whole Answer is replaced, so a second reply to the same
      // call would leave 2 rather than 1.
      answers[i] = {.count = answers[i].count + 1,
                    .ok = reply.ok,
                    .text = std::move(reply.json_text),
                    .thread = std::this_thread::get_id()};
      order.push_back(i);
    };
    // The three ways in take turns: call 0 asks for the thread, call 1 sends "S1" as request text,
    // call 2 sends "S2" already decoded, and call 3 starts over. An order kept only within one way
    // would show up as a mixed sequence.
    if (i % 3 == 0) {
      ASSERT_TRUE(f.executor.invoke("thread", Json::object(), reply));
    } else if (i % 3 == 1) {
      f.executor.invoke_request(
          R"({"cmd":"echo","args":{"symbol":"S)" + std::to_string(i) + R"("}})", reply,
          [](std::string, Json) { FAIL(); });
    } else {
      ASSERT_TRUE(f.executor.invoke("echo", Json{{"symbol", "S" + std::to_string(i)}}, reply));
    }
  }
  for (int i = 0; i < 30; ++i) f.main.run_one();
  std::vector<int> arrival(30);
  std::iota(arrival.begin(), arrival.end(), 0);
  EXPECT_EQ(order, arrival);
  const std::string worker = answers[0].text;
  // Answers are JSON, so the test's own thread name is put in the same quoted form. Without that
  // the two would differ even for the same thread.
  EXPECT_NE(worker, zarn::host::json::text(thread_name()));
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(answers[i].count, 1);
    EXPECT_TRUE(answers[i].ok) << answers[i].text;
    EXPECT_EQ(answers[i].thread, std::this_thread::get_id());
    // Every third answer must equal the first one's thread name, which shows that a single thread
    // ran them. The others return their own symbol, so call 4 answers "S4" in quotes.
    EXPECT_EQ(answers[i].text, i % 3 == 0 ? worker : "\"S" + std::to_string(i) + "\"");
  }

  // A command without parameters accepts a missing payload, and a body that returns void is
  // answered with JSON null.
  Answer n;
  ASSERT_TRUE(f.invoke("nothing", std::nullopt, n));
  f.main.run_one();
  EXPECT_EQ(n.text, "null");
}

// What the calls of an ordering test did, in the order they did it.
struct CallLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;

  void note(std::string event) {
    const std::lock_guard lock(mutex);
    events.push_back(std::move(event));
    changed.notify_all();
  }
  // Waits until `event` is noted or `limit` has passed; whether it was.
  bool wait_for(const std::string& event, std::chrono::milliseconds limit) {
    // The condition is tested before the first sleep, and events are never removed, so an event
    // noted earlier returns true at once.
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit,
                            [&] { return std::ranges::find(events, event) != events.end(); });
  }
};

// Reads side by side: each of three reads waits for the others to have
// begun, which only reads running together can all see.
TEST(Executor, ReadsRunSideBySide) {
  AppContext app;
  MainQueue main;
  const auto log = std::make_shared<CallLog>();
  dispatch::CommandTable table;
  table.add(dispatch::query("meet", Kind::Sync,
                            dispatch::params(dispatch::arg<dispatch::Text>("symbol")),
                            [log](AppContext&, const std::string& name) {
                              // Each read announces itself before it waits. In the other order all
                              // three would wait for names that nobody had noted yet.
                              log->note(name);
                              // Run one after another, "a" would wait ten seconds for "b" and
                              // answer false. Its wait for its own name ends at once.
                              return log->wait_for("a", std::chrono::seconds(10)) &&
                                     log->wait_for("b", std::chrono::seconds(10)) &&
                                     log->wait_for("c", std::chrono::seconds(10));
                            }));
  dispatch::Executor executor(table, app, [&main](auto w) { main.post(std::move(w)); });
  std::vector<std::string> answers;
  for (const char* name : {"a", "b", "c"}) {
    executor.invoke_request(
        R"({"cmd":"meet","args":{"symbol":")" + std::string(name) + R"("}})",
        [&answers](dispatch::Outcome reply) { answers.push_back(reply.json_text); },
        [](std::string, Json) { FAIL(); });
  }
  for (int i = 0; i < 3; ++i) main.run_one();
  // The reads may finish in any order, so the three answers are made equal and no order is
  // checked.
  EXPECT_EQ(answers, std::vector<std::string>(3, "true"));
}

// A write waits for the reads that came before it and runs before the reads
// that came after it, however long each takes: every call waits a while for
// the one it must not run beside, which sees it only where the order breaks.
TEST(Executor, AWriteRunsBetweenTheReadsBeforeAndAfterIt) {
  AppContext app;
  MainQueue main;
  const auto log = std::make_shared<CallLog>();
  // Long enough for a call that is wrongly let in to be noted. In a correct run the awaited call
  // cannot begin, so the wait runs out and costs this much time.
  static constexpr auto kWhile = std::chrono::milliseconds(300);
  dispatch::CommandTable table;
  const auto call = [&table, log](std::string name, bool reads, std::string waits_for) {
    auto body = [log, name, waits_for](AppContext&) {
      log->note(name + " begins");
      log->wait_for(waits_for, kWhile);
      log->note(name + " ends");
    };
    // The same body is registered as a query or as a command, so only that choice tells the
    // executor which calls may share their time.
    table.add(reads ? dispatch::query(name, Kind::Sync, dispatch::params(), body)
                    : dispatch::command(name, Kind::Sync, dispatch::params(), body));
  };
  // Each read names the write that must stay out while it runs. Were the write let in early,
  // "write begins" would be noted before "read1 ends", and the comparisons below would fail.
  call("read1", true, "write begins");
  call("read2", true, "write begins");
  call("write", false, "read3 begins");
  call("read3", true, "write2 begins");
  call("write2", false, "");
  dispatch::Executor executor(table, app, [&main](auto w) { main.post(std::move(w)); });
  for (const char* name : {"read1", "read2", "write", "read3", "write2"}) {
    ASSERT_TRUE(executor.invoke(name, Json::object(), [](const dispatch::Outcome& reply) {
      EXPECT_TRUE(reply.ok) << reply.json_text;
    }));
  }
  // A reply is posted after its body has ended, so after five of them no call is still writing and
  // the log can be read without its mutex.
  for (int i = 0; i < 5; ++i) main.run_one();
  const std::vector<std::string>& events = log->events;
  const auto at = [&](const std::string& event) {
    return std::ranges::find(events, event) - events.begin();
  };
  // Five calls note a beginning and an end each. An event that is absent would be given position
  // 10 by the lookup, so a wrong count stops the test before positions are compared.
  ASSERT_EQ(events.size(), 10U);
  // The two reads may overlap each other in any way; only their ends are held against the start of
  // the write.
  for (const char* read : {"read1", "read2"}) {
    EXPECT_LT(at(read + std::string(" ends")), at("write begins")) << read;
  }
  EXPECT_LT(at("write ends"), at("read3 begins"));
  EXPECT_LT(at("read3 ends"), at("write2 begins"));
}

// The bridge's text is read with the call's work; a name no command has goes
// back to the main thread for the window, and a malformed text is refused.
TEST(Executor, ARequestTextIsReadOffTheMainThread) {
  Fixture f;
  std::vector<std::pair<std::string, Json>> others;
  std::thread::id other_thread;
  const auto other = [&](std::string name, Json payload) {
    others.emplace_back(std::move(name), std::move(payload));
    other_thread = std::this_thread::get_id();
  };
  // Three ways to be malformed: text cut off in the middle, valid JSON that is not an object, and
  // an object whose command name is a number.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"cmd":)", "[json.exception.parse_error"},
      {R"(["echo"])", "malformed bridge message"},
      {R"({"cmd":1})", "malformed bridge message"},
  };
  for (const auto& [text, start] : refused) {
    Answer a;
    f.executor.invoke_request(
        text,
        [&a](dispatch::Outcome reply) {
          ++a.count;
          a.ok = reply.ok;
          a.text = std::move(reply.json_text);
        },
        other);
    f.main.run_one();
    EXPECT_EQ(a.count, 1) << text;
    EXPECT_FALSE(a.ok) << text;
    // The answer is a JSON string, hence the leading quote. Only the start is compared, because
    // the parser's message goes on with details of its own.
    EXPECT_TRUE(a.text.starts_with("\"" + start)) << a.text;
  }
  f.executor.invoke_request(
      R"({"cmd":"plugin:shell|open","args":{"path":"https://x"}})",
      [](const dispatch::Outcome&) { FAIL(); }, other);
  f.main.run_one();
  // The same callback was given to the three refused texts, so a single entry also shows that none
  // of those was passed on to the window.
  ASSERT_EQ(others.size(), 1U);
  EXPECT_EQ(others[0].first, "plugin:shell|open");
  EXPECT_EQ(others[0].second, Json({{"path", "https://x"}}));
  EXPECT_EQ(other_thread, std::this_thread::get_id());
}

// Sends one good call and one without its required key. Both are taken, since the arguments are
// judged as part of the call and a missing key comes back as a failed answer, not as a false from
// invoke.
TEST(Executor, TaskCommandsRunOnAWorkerAndAnswerThroughTheMainThread) {
  Fixture f;
  Answer ok;
  Answer refused;
  ASSERT_TRUE(f.invoke("task_echo", Json::parse(R"({"symbol":"BND"})"), ok));
  ASSERT_TRUE(f.invoke("task_echo", Json::object(), refused));
  // This holds even if both tasks have already finished, because the counts change only inside
  // run_one.
  EXPECT_EQ(ok.count + refused.count, 0);  // nothing is answered off the main thread
  // Two tasks may finish in either order, so both answers are run before either is checked.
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

// Each body throws a different type, and the answer must be failed, given once, and carry that
// type's text as a JSON string. The CoreError shows the prefixes being added: "disk gone" arrives
// as "core error: i/o error: disk gone".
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
    f.main.run_one();
    EXPECT_EQ(a.count, 1) << name;
    EXPECT_FALSE(a.ok) << name;
    EXPECT_EQ(a.text, text) << name;
  }
  // Checked apart from the table because the rest of this message is the JSON library's own
  // wording.
  Answer a;
  ASSERT_TRUE(f.invoke("json_error", Json::object(), a));
  f.main.run_one();
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.text.starts_with(R"("[json.exception.)")) << a.text;
}

// The byte FF never occurs in UTF-8, so JSON cannot carry it. It is answered as U+FFFD, whose
// bytes are EF BF BD, and the call still counts as a success because its work was done.
TEST(Executor, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  Fixture f;
  Answer a;
  ASSERT_TRUE(f.invoke("bad_utf8", Json::object(), a));
  f.main.run_one();
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.text, "\"\xEF\xBF\xBD\"");

  // A real command whose work succeeds with such a path: a backup into a
  // data folder named in Latin-1.
  zarn::testing::ManagedDatabases dbs;
  // The pointer is built on an empty owner, so it refers to dbs.mgr without ever deleting it; dbs
  // must outlive the app. The folder name ends in a lone E9, which begins a longer sequence in
  // UTF-8 and is invalid by itself.
  AppContext app{.conn_mgr = std::shared_ptr<ConnectionManager>(std::shared_ptr<void>(), &dbs.mgr),
                 .data_dir = dbs.dir / "caf\xE9",
                 .resource_dir = dbs.dir.path(),
                 .market_base_url = ""};
  const dispatch::CommandTable table = zarn::host::build_command_table();
  MainQueue main;
  dispatch::Executor executor(table, app, [&main](auto w) { main.post(std::move(w)); });
  Answer backup;
  ASSERT_TRUE(executor.invoke("backup_database", Json::parse(R"({"backupPath":null})"),
                              [&](dispatch::Outcome reply) {
                                backup.ok = reply.ok;
                                backup.text = std::move(reply.json_text);
                              }));
  main.run_one();
  EXPECT_TRUE(backup.ok) << backup.text;
  const std::string folder = (dbs.dir / "caf\xEF\xBF\xBD").string();
  // The test fixes only the two ends of the path and leaves the part of the file name between them
  // open.
  EXPECT_TRUE(backup.text.starts_with("\"Database backed up to: " + folder + "/zarn_backup_"))
      << backup.text;
  EXPECT_TRUE(backup.text.ends_with(".db\"")) << backup.text;
  // Replacement applies to the answer's text only: the one backup file lies in the folder with the
  // original bytes in its name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app.data_dir), {}), 1);
}

// Names match exactly, so a capital letter or a trailing space is enough to miss. Such a call
// returns false and its reply is not run.
TEST(Executor, UnknownNamesAreNotTaken) {
  Fixture f;
  Answer a;
  EXPECT_FALSE(f.invoke("Echo", Json::object(), a));
  EXPECT_FALSE(f.invoke("echo ", Json::object(), a));
  EXPECT_EQ(a.count, 0);
}

TEST(Executor, CallsTakenBeforeShutdownAreStillAnswered) {
  AppContext app;
  const auto table = test_table();
  std::vector<std::function<void()>> posted;
  std::mutex mutex;
  Answer a;
  {
    // Sync and task threads can post at the same time, so the vector is guarded here. The vector,
    // mutex and answer are declared outside the block because they must outlive the executor.
    dispatch::Executor executor(table, app, [&](auto w) {
      const std::lock_guard lock(mutex);
      posted.push_back(std::move(w));
    });
    // Twenty rounds of two calls each make the 40 answers expected below. Leaving the block
    // destroys the executor while calls may still be queued.
    for (int i = 0; i < 20; ++i) {
      executor.invoke(i % 2 == 0 ? "task_echo" : "echo", Json::parse(R"({"symbol":"X"})"),
                      [&a](const dispatch::Outcome&) { ++a.count; });
      // A task started by a sync command's thread still queued at the end.
      executor.invoke_request(
          R"({"cmd":"task_echo","args":{"symbol":"X"}})",
          [&a](const dispatch::Outcome&) { ++a.count; }, [](std::string, Json) {});
    }
  }
  // The executor is gone by now, so nothing can post any more and the vector is walked without the
  // lock.
  for (auto& w : posted) w();
  EXPECT_EQ(a.count, 40);
}

// Takes connections on 127.0.0.1 and never answers them, so every request
// waits out its whole timeout.
class SilentServer {
 public:
  SilentServer() {
    // The address starts zeroed, so the port asked for is 0 and the system picks a free one.
    // getsockname then writes the chosen port back into the same structure.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    accepting_ = std::thread([this] {
      for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
        const std::lock_guard lock(mutex_);
        // The connection is kept open and unread. Closing it would end the client's request at
        // once instead of leaving it to hang.
        clients_.push_back(client);
        arrived_.notify_all();
      }
    });
  }
  ~SilentServer() {
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    // The thread is joined before the listener is closed, so accept never runs on a closed
    // descriptor, and the client list can then be read without the lock.
    accepting_.join();
    ::close(listener_);
    for (const int client : clients_) ::close(client);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool wait_for_clients(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return clients_.size() >= count; });
  }

 private:
  int listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<int> clients_;
  std::thread accepting_;
};

// Fetches that hang hold only threads of their own: the database tasks
// still answer at once, and ending the executor (the window closing) gives
// the transfers up instead of waiting out their timeouts.
TEST(Executor, HangingFetchesNeitherBlockOtherTasksNorTheEnd) {
  SilentServer market;
  zarn::testing::TableCaller t(market.base_url());
  MainQueue main;
  // Held in an optional so the test can end the executor at a chosen moment, while the queue and
  // the server are still alive.
  std::optional<dispatch::Executor> executor;
  executor.emplace(t.table, t.app, [&](auto w) { main.post(std::move(w)); });
  std::vector<Answer> fetches(4);
  for (Answer& a : fetches) {
    executor->invoke("fetch_current_price", Json{{"symbol", "VTI"}}, [&a](dispatch::Outcome reply) {
      ++a.count;
      a.ok = reply.ok;
      a.text = std::move(reply.json_text);
    });
  }
  // Continues only when all four fetches have connected, so the next command really competes with
  // four hanging transfers.
  ASSERT_TRUE(market.wait_for_clients(fetches.size()));

  Answer onboarding;
  executor->invoke("get_onboarding_state", Json::object(), [&](dispatch::Outcome reply) {
    onboarding.ok = reply.ok;
    onboarding.text = std::move(reply.json_text);
  });
  // The server answers nothing, so the one closure to expect here is the onboarding answer. If the
  // fetches held it up, this would time out.
  main.run_one();
  EXPECT_TRUE(onboarding.ok) << onboarding.text;

  const auto closing = std::chrono::steady_clock::now();
  executor.reset();
  // One second leaves room for a slow machine but not for waiting out hung transfers one by one.
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
  // The abandoned fetches are still answered, once each. The executor no longer exists, yet their
  // closures are in the queue, and the text names the closing instead of a timeout.
  for (std::size_t i = 0; i < fetches.size(); ++i) main.run_one();
  for (const Answer& a : fetches) {
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, R"("Yahoo Finance request failed: the program is closing")");
  }
}

// A chart service whose answers for the symbol HUNG wait until release(),
// while every other symbol is answered at once.
class GatedChartService {
 public:
  GatedChartService() {
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.path.ends_with("/HUNG")) {
        std::unique_lock lock(mutex_);
        ++hung_;
        changed_.notify_all();
        // Waiting gives up the mutex, so further hung requests can be counted and release() can
        // get in.
        changed_.wait(lock, [&] { return released_; });
      }
      // One close, on the last day asked for.
      const std::string day = std::to_string(std::stoll(req.get_param_value("period2")) - 82800);
      // Taking 82,800 seconds off period2 goes back 23 hours: a period2 at 00:00 UTC on January 3
      // gives 01:00 UTC on January 2. The symbol is whatever follows the last slash of the path.
      res.set_content(zarn::testing::chart_body(day, "1", req.path.substr(req.path.rfind('/') + 1)),
                      "application/json");
    });
    // The port is bound here and not on the thread, so base_url() is right as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~GatedChartService() {
    // Handlers still waiting at the gate must be let go first, or stopping the server and joining
    // its thread would wait for them forever.
    release();
    server_.stop();
    thread_.join();
  }
  GatedChartService(const GatedChartService&) = delete;
  GatedChartService& operator=(const GatedChartService&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool wait_for_hung(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return hung_ >= count; });
  }
  // The gate stays open once released, so a later request for HUNG passes straight through.
  void release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  httplib::Server server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int hung_ = 0;
  bool released_ = false;
  int port_ = 0;
  std::thread thread_;
};

// However many fetches hang on the service, the next one, such as the
// benchmark's, is sent and answered without waiting for them.
TEST(Executor, HungFetchesDoNotHoldUpTheNextOne) {
  GatedChartService market;
  zarn::testing::TableCaller t(market.base_url());
  t.dbs.on_user([](zarn::db::Connection& c) {
    c.execute(
        "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
        "ballast_value, num_holdings) VALUES ('2024-01-02', 1, 1, 0, 1)");
  });
  MainQueue main;
  dispatch::Executor executor(t.table, t.app, [&](auto w) { main.post(std::move(w)); });
  std::vector<Answer> hung(4);
  for (Answer& a : hung) {
    executor.invoke("fetch_current_price", Json{{"symbol", "HUNG"}}, [&a](dispatch::Outcome reply) {
      ++a.count;
      a.ok = reply.ok;
    });
  }
  // All four requests must be inside the handler before the benchmark is asked for; otherwise it
  // might simply get there first.
  ASSERT_TRUE(market.wait_for_hung(static_cast<int>(hung.size())));

  Answer benchmark;
  executor.invoke("fetch_benchmark_data_cmd", Json::object(), [&](dispatch::Outcome reply) {
    ++benchmark.count;
    benchmark.ok = reply.ok;
    benchmark.text = std::move(reply.json_text);
  });
  // The other four are still held at the gate, so the first closure posted has to be the
  // benchmark's. Were it stuck behind them, run_one would time out and the count would stay 0.
  main.run_one();
  EXPECT_EQ(benchmark.count, 1);
  EXPECT_TRUE(benchmark.ok) << benchmark.text;

  market.release();
  for (std::size_t i = 0; i < hung.size(); ++i) main.run_one();
  for (const Answer& a : hung) {
    EXPECT_EQ(a.count, 1);
    // Unlike transfers cut off by shutdown, these were only late, and they succeed once the
    // service answers.
    EXPECT_TRUE(a.ok);
  }
}

}  // namespace
