// Another program holds the user database's write lock: every writing command
// and a start that has migrations to run wait for it instead of failing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "error_of.hpp"
#include "table_caller.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/startup.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

namespace zarn::testing {
namespace {

using namespace std::chrono_literals;

// Told when a connection waits for a lock. Once installed it stands in for
// the connection's busy timeout and waits the same way, for up to 5 s.
class WaitWatch {
 public:
  // SQLite keeps one busy handler per connection, so a sqlite3_busy_timeout set later on the same
  // connection would remove this one.
  void install(sqlite3* db) { sqlite3_busy_handler(db, &WaitWatch::on_busy, this); }

  // Returns once a connection waited or `done` is ready.
  template <typename T>
  void wait_for_wait_or(std::future<T>& done) {
    // The wait below gives the mutex up while it sleeps, which lets on_busy set the flag from the
    // working thread.
    std::unique_lock lock(mutex_);
    while (!waited_ && done.wait_for(0s) != std::future_status::ready) {
      // Only on_busy notifies. A future that becomes ready wakes nobody, so the loop looks again
      // every 5 ms.
      changed_.wait_for(lock, 5ms);
    }
  }

  bool waited() {
    const std::lock_guard lock(mutex_);
    return waited_;
  }
  // Clears the flag between runs, so that waited() tells of the latest one alone.
  void reset() {
    const std::lock_guard lock(mutex_);
    waited_ = false;
  }

 private:
  // SQLite calls this on the blocked thread, with the number of earlier calls for the same lock. A
  // nonzero answer makes it try again; at attempt 5000 the 0 lets the statement fail as busy.
  static int on_busy(void* self, int attempts) {
    auto* watch = static_cast<WaitWatch*>(self);
    {
      // The block ends the lock before the notify and the sleep, so the waiting thread can read
      // the flag at once.
      const std::lock_guard lock(watch->mutex_);
      watch->waited_ = true;
    }
    watch->changed_.notify_all();
    std::this_thread::sleep_for(1ms);
    return attempts < 5000 ? 1 : 0;
  }

  // Guards waited_, which the working thread sets and the test thread reads and clears.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waited_ = false;
};

// A second program's connection that holds the write lock until released.
class ForeignWriter {
 public:
  explicit ForeignWriter(const std::filesystem::path& db)
      : conn_(db::Connection::open(db.string(), SQLITE_OPEN_READWRITE)) {
    // IMMEDIATE takes the write lock now. A plain BEGIN would take it only at the first write,
    // which never comes here.
    conn_.execute_batch("BEGIN IMMEDIATE");
  }
  // Nothing was written, so the rollback only gives the lock back.
  void release() { conn_.execute_batch("ROLLBACK"); }

 private:
  db::Connection conn_;
};

// Runs `work` on a thread while a foreign writer holds the lock, releases the
// lock once the work waits for it, and returns the work's error ("" when none).
template <typename F>
std::string run_while_locked(const std::filesystem::path& db, WaitWatch& watch, F&& work) {
  watch.reset();
  // The lock is taken before the thread starts, so the work cannot slip through ahead of it.
  ForeignWriter writer(db);
  // The async policy is needed: deferred work would start only in get(), its future would never
  // report ready, and the wait below would not end.
  std::future<std::string> done =
      std::async(std::launch::async, [&] { return error_of(std::forward<F>(work)); });
  // Work that never meets the lock ends this wait by finishing, and the caller's check of waited()
  // then shows it.
  watch.wait_for_wait_or(done);
  // Must come before get(), which blocks until the work is done. The other way round, the work
  // would retry until its handler gave up and return a lock error.
  writer.release();
  return done.get();
}

TEST(BusyWriter, EveryWritingCommandWaitsForTheLock) {
  FakeChartService chart(
      {.status = 200, .body = zarn::testing::chart_body("1706832000", "4800.5")});
  TableCaller t(chart.base_url());
  t.dbs.on_user([](db::Connection& c) {
    c.execute_batch(
        "INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total');"
        "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
        "VALUES ('VTI', 'Brokerage', 2, 50)");
  });
  const auto positions = t.dbs.write(
      "Portfolio_Positions.csv",
      "Account Name,Symbol,Description,Quantity,Current Value,Cost Basis Total,Last Price\n"
      "Brokerage,VTI,Total,2,$500.00,$400.00,$250.00\n");
  // The decision below refers to this sale: account X1 as in the file name, transaction 1, and the
  // 20 the sale brought in.
  const auto history = t.dbs.write(
      "History_X1.csv",
      "Run Date,Action,Symbol,Description,Type,Price ($),Quantity,Commission ($),Fees ($),"
      "Accrued Interest ($),Amount ($),Cash Balance ($),Settlement Date\n"
      "01/02/2024,YOU SOLD SECURITY (Cash),VTI,TOTAL,Cash,10,-2,0,,,20,,01/03/2024\n");
  const auto yields =
      t.dbs.write("yields.csv", "Symbol,Description,30-day SEC yield,12-month yield\nVTI,T,1,2\n");
  const auto lookup = t.dbs.write("lookup.csv",
                                  "Symbol,Description,Category,number_of_shares,PE(TTM),"
                                  "Yield (TTM),current_price\nVTI,T,Growth,1,2,3,4\n");
  const std::string decision = R"({"input":{"account_id":"X1","legs":[)"
                               R"({"transaction_id":1,"role":"source","amount_attributed":20}]}})";
  // The inner braces make the single path a list of one, the form the import commands take.
  const auto paths = [](const std::filesystem::path& p) {
    return host::dispatch::Json{{"csvPaths", {p.string()}}}.dump();
  };
  WaitWatch watch;
  // The watch goes on the manager's own connection, through which the commands write, and not on
  // the foreign writer's.
  watch.install(t.dbs.mgr.slot(true).conn->handle());

  // In an order in which each finds what it changes.
  const std::pair<const char*, std::string> calls[] = {
      {"import_fidelity_csvs", paths(positions)},
      {"import_transaction_csvs", paths(history)},
      {"import_yields_from_csv", R"({"yieldsCsvPath":")" + yields.string() + "\"}"},
      {"enrich_portfolio_with_categories", R"({"lookupCsvPath":")" + lookup.string() + "\"}"},
      {"update_market_data_fields", R"({"updates":[{"symbol":"VTI","current_price":101.5}]})"},
      {"confirm_allocation_decision", decision},
      {"dismiss_proposal", decision},
      {"delete_allocation_decision", R"({"id":1})"},
      {"create_snapshot", R"({"snapshotDate":"2024-02-01"})"},
      {"fetch_benchmark_data_cmd", "{}"},
      {"create_category", R"({"name":"Income"})"},
      {"update_symbol_category", R"({"symbol":"VTI","newCategory":"Income"})"},
      {"rename_category", R"({"oldCategory":"Income","newCategory":"Value"})"},
      {"update_symbol_category", R"({"symbol":"VTI","newCategory":"Growth"})"},
      {"delete_category", R"({"name":"Value"})"},
      {"reset_categories", "{}"},
      {"add_cashlike_inclusion", R"({"symbol":"VTI"})"},
      {"remove_cashlike_inclusion", R"({"symbol":"VTI"})"},
      {"set_account_alias", R"({"input":{"account_id":"Z1","display_name":"IRA"}})"},
      {"delete_account_alias", R"({"accountId":"Z1"})"},
      {"add_manual_cash_flow",
       R"({"effectiveDate":"2024-01-05","amount":100,"flowType":"deposit"})"},
      {"toggle_cash_flow_performance", R"({"id":1,"included":false})"},
      {"delete_cash_flow", R"({"id":1})"},
      {"create_sleeve", R"({"sleeveId":"a","name":"A"})"},
      {"update_sleeve", R"({"sleeveId":"a","role":"r"})"},
      {"add_symbol_to_sleeve", R"({"sleeveId":"a","symbol":"VTI"})"},
      {"reorder_sleeves", R"({"sleeveIds":["a"]})"},
      {"delete_sleeve", R"({"sleeveId":"a"})"},
      {"mark_export_done", "{}"},
      {"complete_onboarding", "{}"},
  };
  // State carries over from call to call, so moving a line can break a later one. Category Income
  // is created, given VTI and renamed to Value; VTI then moves to Growth, which leaves Value
  // unused by the time it is deleted.
  for (const auto& [name, payload] : calls) {
    EXPECT_EQ(run_while_locked(t.dbs.user, watch, [&] { t.call(name, payload); }), "") << name;
    // A command that took no write lock would also return no error, so the wait is checked on its
    // own.
    EXPECT_TRUE(watch.waited()) << name << " never waited for the lock";
  }
}

// Connections opened from now on have `watch` put in place of their busy
// timeout as their write transaction begins (after their opener set it).
WaitWatch* start_watch = nullptr;

// SQLite calls this as a statement starts to run, before it asks for its lock. The text must match
// exactly: a lower-case or longer BEGIN would go unwatched.
int watch_transaction_begin(unsigned, void* db, void* stmt, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
  if (start_watch != nullptr && sql != nullptr && std::string_view(sql) == "BEGIN IMMEDIATE") {
    start_watch->install(static_cast<sqlite3*>(db));
  }
  return 0;
}

// Runs inside the opening of a connection, before the opener can set its timeout. A handler
// installed here would be replaced by that timeout, so only the trace is set, with the connection
// as its context.
int watch_new_connection(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &watch_transaction_begin, db);
  return SQLITE_OK;
}

TEST(BusyWriter, AStartWithMigrationsToRunWaitsForTheLock) {
  TempDir root;
  host::AppContext app{.conn_mgr = nullptr,
                       .data_dir = root / "data",
                       .resource_dir = root / "bin",
                       .market_base_url = ""};
  const std::filesystem::path user = host::database_path(app.data_dir);
  // Both databases start fully migrated, which leaves the one migration forgotten below as the
  // start's only pending one.
  for (const auto& path : {root / "bin" / "resources" / "demo.db", user}) {
    migrated_database(path);
  }
  {
    db::Connection conn = host::open_user_connection(user);
    // Without its record the migration counts as not yet run, so the start has to write to the
    // user database.
    conn.execute("DELETE FROM schema_migrations WHERE name = '013_account_aliases'");
  }
  WaitWatch watch;
  start_watch = &watch;
  // The registration holds for the whole process, so the foreign writer's connection gets the
  // watch too. It finds the lock free and so records no wait.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch_new_connection));
  const std::string error = run_while_locked(user, watch, [&] { host::setup_app(app); });
  // Left in place, the hook would reach connections of later tests in this process, and
  // start_watch would point at a watch that is gone.
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch_new_connection));
  start_watch = nullptr;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(watch.waited());
}

}  // namespace
}  // namespace zarn::testing
