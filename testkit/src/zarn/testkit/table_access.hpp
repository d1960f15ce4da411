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

struct TableAccess {
  Tables read;
  Tables written;
};

// While one lives, SQLite's authorizer adds to `access()` the tables each
// statement of `conn` reads and writes (views, triggers and foreign-key
// actions resolved to their tables). Putting it in place expires the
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

  const TableAccess& access() const { return access_; }

 private:
  host::ConnectionManager::Slot& slot_;
  sqlite3* handle_;
  TableAccess access_;
};

// The tables of the program's schema.
Tables schema_tables(db::Connection& conn);

// A small generated portfolio with every kind of row, the read and write
// calls made on it (the reads of `read_calls`, and every other read without
// arguments), and a chart service for the calls that fetch prices.
class CommandFixture {
 public:
  CommandFixture();
  const std::filesystem::path& folder() const { return folder_; }
  // The program's data folder after its first start: a database without rows.
  const std::filesystem::path& empty_folder() const { return empty_folder_; }
  const std::vector<CommandCall>& reads() const { return reads_; }
  const std::vector<CommandCall>& writes() const { return writes_; }
  std::string market_url() const { return chart_.base_url(); }

 private:
  TempDir root_;
  std::filesystem::path folder_ = root_ / "fixture";
  std::filesystem::path empty_folder_ = root_ / "empty";
  std::vector<CommandCall> reads_;
  std::vector<CommandCall> writes_;
  FakeChartService chart_;
};

// A copy of the fixture's portfolio (or of its empty database) started as
// the program.
class FixtureProgram {
 public:
  explicit FixtureProgram(const CommandFixture& fixture, bool empty = false);
  CommandCaller& caller() { return caller_; }
  db::Connection& user_connection();
  // The slots of the user database's connection that writes and of each of
  // its read connections, every one opened.
  std::vector<host::ConnectionManager::Slot*> user_slots();
  // What the call's statements read and wrote, and whether it was answered;
  // every table written when the database is another file after it.
  std::pair<TableAccess, bool> run(const CommandCall& call);

 private:
  TempDir dir_;
  host::AppContext app_;
  CommandCaller caller_;
};

// What each command of `table` reads (a read command) or writes (any other),
// found by running the calls of a CommandFixture with a TableRecorder in
// place: every write on a fresh copy of its portfolio, and again on a copy of
// its empty database (what a first import seeds, say). A read refused at
// every call, and a write no call names, count as touching every table. A command given
// no database touches none. A write after which the database is another file
// (a restore) wrote every table.
struct CommandTables {
  std::map<std::string, Tables> read;
  std::map<std::string, Tables> written;
};
CommandTables derive_command_tables(const host::dispatch::CommandTable& table);

}  // namespace zarn::testing
