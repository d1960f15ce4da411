#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/fake_chart_service.hpp"
#include "zarn/testkit/read_calls.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace zarn::testing {

// The tables of the database a statement reads or writes, by name.
using Tables = std::set<std::string>;

// While one lives, SQLite's authorizer adds to `read()` the tables each
// statement of `conn` reads (views, triggers and foreign-key actions
// resolved to their tables), in place of the connection's own authorizer,
// which it puts back at its end. Putting either in place expires the
// connection's prepared statements, so a cached one is prepared, and seen,
// again at its next run. It watches the connection of a slot: a call that
// closes or replaces that connection (a restore does) leaves it nothing to
// take back.
class TableRecorder {
 public:
  explicit TableRecorder(host::ConnectionManager::Slot& slot);
  ~TableRecorder();
  TableRecorder(const TableRecorder&) = delete;
  TableRecorder& operator=(const TableRecorder&) = delete;

  const Tables& read() const { return read_; }

 private:
  host::ConnectionManager::Slot& slot_;
  sqlite3* handle_;
  Tables read_;
};

// The tables of the program's schema.
Tables schema_tables(db::Connection& conn);

// Where a copy of the fixture starts: the program's data folder after its
// first start (a database without rows), after the first positions import
// into it, or the generated portfolio.
enum class Start { Empty, FirstImport, Onboarded };

// A small generated portfolio with every kind of row, the read and write
// calls made on it (the reads of `read_calls`, and every other read without
// arguments), and a chart service for the calls that fetch prices.
class CommandFixture {
 public:
  CommandFixture();
  const std::filesystem::path& folder(Start start) const;
  const std::vector<CommandCall>& reads() const { return reads_; }
  const std::vector<CommandCall>& writes() const { return writes_; }
  std::string market_url() const { return chart_.base_url(); }

 private:
  TempDir root_;
  std::filesystem::path folder_ = root_ / "fixture";
  std::filesystem::path empty_folder_ = root_ / "empty";
  std::filesystem::path first_import_folder_ = root_ / "first-import";
  std::vector<CommandCall> reads_;
  std::vector<CommandCall> writes_;
  FakeChartService chart_;
};

// A copy of one of the fixture's folders started as the program.
class FixtureProgram {
 public:
  explicit FixtureProgram(const CommandFixture& fixture, Start start = Start::Onboarded);
  CommandCaller& caller() { return caller_; }
  db::Connection& user_connection();
  // The slots of the user database's connection that writes and of each of
  // its read connections, every one opened.
  std::vector<host::ConnectionManager::Slot*> user_slots();
  // The tables the call's statements read, on any of them, and whether it
  // was answered.
  std::pair<Tables, bool> run_read(const CommandCall& call);

 private:
  TempDir dir_;
  host::AppContext app_;
  CommandCaller caller_;
};

// What each read command of `table` reads, found by running the reads of a
// CommandFixture on its portfolio with a TableRecorder in place. A read
// refused at every call, or that no call names, counts as reading every
// table; one given no database reads none. (What a write writes needs no
// map: each answer names the tables its statements wrote.)
std::map<std::string, Tables> derive_tables_read(const host::dispatch::CommandTable& table);

}  // namespace zarn::testing
