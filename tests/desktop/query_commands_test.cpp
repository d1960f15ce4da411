/*
 * Checks that a command declared as a query cannot write, and that the commands a page load uses
 * are declared that way. The fixture registers the same bodies as queries and as a command, and
 * its executor hands finished work to a slot guarded by a mutex. call() waits for that slot, runs
 * the work on the test's thread and returns the answer as text.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "table_caller.hpp"
#include "zarn/host/dispatch/executor.hpp"
#include "zarn/testkit/read_calls.hpp"

using namespace zarn::host;
using dispatch::Json;
using dispatch::Kind;

namespace {

// Reads and writes of one table of the user database, declared as queries
// and as commands, on the real connection manager; the tasks' answers are
// run on the test's thread.
struct Fixture {
  // Members are built in this order, and the executor needs the databases, the slot and the table
  // to exist before it; it is also destroyed first.
  zarn::testing::TableCaller databases;
  std::mutex mutex;
  std::condition_variable wake;
  // Holds one piece of work at a time, so calls must not overlap. Guarded by the mutex.
  std::optional<std::function<void()>> posted;
  dispatch::CommandTable table = [] {
    using dispatch::command;
    using dispatch::params;
    using dispatch::query;
    const auto write = [](dispatch::Db db) {
      // Asks for write access even when run as a query, so the refusal can come only from the
      // declaration.
      with_connection(db.mgr, DataSource::Portfolio, Access::Write, [](zarn::db::Connection& c) {
        c.execute("INSERT INTO categories (name) VALUES ('Written')");
      });
    };
    const auto count = [](dispatch::Db db) {
      return with_connection(
          db.mgr, DataSource::Portfolio, Access::Read, [](zarn::db::Connection& c) {
            return c.query_row<std::int64_t>("SELECT count(*) FROM categories", {},
                                             [](const zarn::db::Row& r) { return r.get_i64(0); });
          });
    };
    dispatch::CommandTable t;
    t.add(query("query_that_writes", Kind::Sync, params(), write));
    t.add(query("task_query_that_writes", Kind::Task, params(), write));
    t.add(query("count", Kind::Sync, params(), count));
    t.add(command("write", Kind::Sync, params(), write));
    return t;
  }();
  dispatch::Executor executor{table, databases.app, [this](auto work) {
                                // A task may post from another thread, hence the lock and the
                                // notification.
                                const std::lock_guard lock(mutex);
                                posted = std::move(work);
                                wake.notify_all();
                              }};

  std::string call(std::string_view name) {
    std::string text;
    // The callback writes to a local by reference, which holds because call() runs the posted work
    // before it returns.
    executor.invoke(name, Json::object(), [&text](const dispatch::Outcome& a) {
      text = (a.ok ? "" : "error ") + a.json_text;
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(
        wake.wait_for(lock, std::chrono::seconds(10), [this] { return posted.has_value(); }));
    const auto work = std::move(*posted);
    // A moved-from optional still holds a value, so without the reset the next call would not
    // wait.
    posted.reset();
    // The work runs unlocked; if it posted again while the lock was held, it would deadlock.
    lock.unlock();
    work();
    return text;
  }
};

TEST(QueryCommands, AWriteInsideAQueryFailsAndTheConnectionWritesAgainAfterIt) {
  Fixture f;
  EXPECT_EQ(f.call("count"), "0");
  EXPECT_EQ(f.call("query_that_writes"),
            R"(error "database error: attempt to write a readonly database")");
  EXPECT_EQ(f.call("task_query_that_writes"),
            R"(error "database error: attempt to write a readonly database")");
  // Still zero: neither refused insert left a row.
  EXPECT_EQ(f.call("count"), "0");
  // The write succeeds after the refusals, so the read-only state ended with each query. A body
  // that returns nothing answers null.
  EXPECT_EQ(f.call("write"), "null");
  EXPECT_EQ(f.call("count"), "1");
}

TEST(QueryCommands, WhatThePageLoadsIsDeclaredToOnlyRead) {
  zarn::testing::TableCaller caller;
  std::vector<std::string> calls;
  for (const auto& call :
       zarn::testing::read_calls(zarn::testing::kSmallPortfolio, zarn::text::Date{})) {
    calls.push_back(call.command);
  }
  for (const char* name : {"get_onboarding_state", "get_sleeves", "get_sleeve_value_history"}) {
    calls.emplace_back(name);
  }
  for (const std::string& name : calls) {
    const dispatch::Command* command = caller.table.find(name);
    // Stops before the pointer is used if a name is not in the table.
    ASSERT_NE(command, nullptr) << name;
    EXPECT_TRUE(command->only_reads) << name;
  }
  // The counterexample: without it, a flag set on every command would pass.
  EXPECT_FALSE(caller.table.find("create_sleeve")->only_reads);
}

}  // namespace
