/*
 * Learns which tables each read command touches by running it with an SQLite authorizer on the
 * user database's open connections. `CommandFixture` prepares three data folders once and gathers
 * the calls to make. `FixtureProgram` copies one of those folders and starts the program on the
 * copy, so the calls leave the fixture's own data alone. `run_read` puts a recorder on each
 * connection, makes one call and joins what they saw; `derive_tables_read` then joins that per
 * command. The fixture has to outlive its programs, which fetch prices from its chart service.
 */
#include "zarn/testkit/table_access.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/startup.hpp"
#include "zarn/testkit/broker_files.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/fake_chart_service.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/write_calls.hpp"

namespace zarn::testing {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Small, but with every kind of row: snapshots, trades, flows, sleeves,
// categories, labels and decisions.
constexpr PortfolioShape kShape{4, 6, 2, 160, 3, 3};
// Both days are fixed, so the generated rows and the program's idea of today are the same in each
// run. Today is five days after the last row.
constexpr text::Date kLastDay{std::chrono::year(2024), std::chrono::month(6), std::chrono::day(28)};
constexpr text::Date kToday{std::chrono::year(2024), std::chrono::month(7), std::chrono::day(3)};

// SQLite calls this while it prepares a statement, so a table counts as read even when the
// statement returns no row. It only watches: each path returns `SQLITE_OK`, so no statement is
// denied.
int record_read(void* out, int action, const char* table, const char*, const char* database,
                const char*) {
  // Only the database itself: not the temporary one, nor a backup's target.
  if (action != SQLITE_READ || table == nullptr || std::string_view(table).starts_with("sqlite_") ||
      database == nullptr || std::string_view(database) != "main") {
    return SQLITE_OK;
  }
  // `out` is the recorder's `read_`, given at registration. SQLite reports a table once per column
  // read, and the set folds the repeats.
  static_cast<Tables*>(out)->emplace(table);
  return SQLITE_OK;
}

// The last export holds only the money-market position and the traded
// symbol: the others are sold out, so a valuation of one of them reads the
// stored closes, not a held price.
void import_last_export(CommandCaller& caller, const fs::path& files) {
  // Each account gets two rows, from the first two symbols. The traded one is worth 40 * 120 =
  // 4800 against a cost of 3000, so it shows a gain of 1800.
  const std::vector<std::string> symbols = portfolio_symbols(kShape);
  std::vector<PositionRow> rows;
  for (int a = 0; a < kShape.accounts; ++a) {
    const std::string account = portfolio_account_id(a);
    rows.push_back({.account_id = account,
                    .account_name = "Account",
                    .symbol = symbols[0],
                    .description = "HELD IN MONEY MARKET",
                    .quantity = 8000,
                    .cash = true});
    rows.push_back({.account_id = account,
                    .account_name = "Account",
                    .symbol = symbols[1],
                    .description = symbols[1] + " COMMON STOCK",
                    .quantity = 40,
                    .last_price = 120,
                    .cost_basis = 3000});
  }
  fs::create_directories(files);
  const fs::path file = write_positions_file(files, kLastDay, rows, noon_utc(kLastDay));
  caller.call("import_fidelity_csvs", {{"csvPaths", {file.string()}}});
}

// The copy comes before the start, so the program opens the fixture's database instead of
// beginning with a new one.
host::AppContext start_copy(const fs::path& dir, const fs::path& fixture) {
  fs::copy(fixture, dir, fs::copy_options::recursive);
  return start_program(dir, kToday);
}

}  // namespace

TableRecorder::TableRecorder(host::ConnectionManager::Slot& slot)
    : slot_(slot), handle_(slot.conn->handle()) {
  // A connection has one authorizer, so this replaces the connection's own. SQLite keeps the
  // address of `read_`, so the recorder must stay where it is while installed.
  sqlite3_set_authorizer(handle_, &record_read, &read_);
}

TableRecorder::~TableRecorder() {
  // The handles are compared first because a replaced connection's old handle may be closed and
  // must not reach SQLite. If it is the same one, `watch` installs the connection's own
  // authorizer, and SQLite drops its pointer to `read_`.
  if (slot_.conn && slot_.conn->handle() == handle_) slot_.conn->table_writes().watch(handle_);
}

CommandFixture::CommandFixture()
    : chart_({.status = 200, .body = chart_body("1719835200", "101.5")}) {
  // The returned context is a temporary that ends with this statement, before the folder is
  // copied. The import below goes into the copy, so `empty_folder_` stays without rows.
  start_program(empty_folder_, kToday);
  {
    fs::copy(empty_folder_, first_import_folder_, fs::copy_options::recursive);
    host::AppContext app = start_program(first_import_folder_, kToday);
    CommandCaller caller(app);
    import_last_export(caller, root_ / "first-import-files");
  }
  // The portfolio is generated before the program starts on it, and the import comes before
  // `write_calls`, which looks up records in the result.
  generate_portfolio(host::database_path(folder_), kShape, kLastDay);
  host::AppContext app = start_program(folder_, kToday);
  CommandCaller caller(app);
  import_last_export(caller, folder_ / "files");
  reads_ = read_calls(kShape, kLastDay);
  // A read no call names is asked without arguments.
  for (const host::dispatch::Command* command : caller.table().all()) {
    const bool named = std::ranges::any_of(
        reads_, [&](const CommandCall& call) { return call.command == command->name; });
    if (command->only_reads && !named) reads_.push_back({command->name, Json::object()});
  }
  // This also changes the fixture: it adds a category and writes a backup. The calls hold paths
  // below `root_`, so they are usable only while the fixture lives.
  writes_ = write_calls(caller, kShape, kLastDay, folder_ / "files");
}

// No `default` here, so a compiler can warn about a new `Start` value that has no folder.
const fs::path& CommandFixture::folder(Start start) const {
  switch (start) {
    case Start::Empty:
      return empty_folder_;
    case Start::FirstImport:
      return first_import_folder_;
    case Start::Onboarded:
      break;
  }
  return folder_;
}

// Members are built in declaration order: the temporary folder, the program on it, then the caller
// on the program. They end in reverse, so the program is gone before its folder.
FixtureProgram::FixtureProgram(const CommandFixture& fixture, Start start)
    : app_(start_copy(dir_ / "data", fixture.folder(start))), caller_(app_) {
  app_.market_base_url = fixture.market_url();
  // As after the first screen: the start's check of the copied file has run,
  // so each call is recorded on the connection it then uses.
  app_.conn_mgr->run_deferred_check();
}

db::Connection& FixtureProgram::user_connection() {
  return *app_.conn_mgr->slot(true).conn;
}

std::vector<host::ConnectionManager::Slot*> FixtureProgram::user_slots() {
  host::ConnectionManager& mgr = *app_.conn_mgr;
  std::vector<host::ConnectionManager::Slot*> out{&mgr.slot(true)};
  for (std::size_t lane = 0; lane < host::kReadLanes; ++lane) {
    host::ConnectionManager::Slot& reader = mgr.reader(true, lane);
    // The lock covers only the opening of this reader and is released before the next lane. A
    // reader that does not open is left out. The pointers lead into the connection manager, so
    // they hold only while `app_` lives.
    const std::lock_guard lock(reader.mutex);
    if (mgr.open_reader(true, reader)) out.push_back(&reader);
  }
  return out;
}

std::pair<Tables, bool> FixtureProgram::run_read(const CommandCall& call) {
  // The recorders go on before the call, on the writing connection and the readers alike, so it
  // does not matter which one the command uses. They are held by pointer because a recorder cannot
  // be copied or moved.
  std::vector<std::unique_ptr<TableRecorder>> recorders;
  for (host::ConnectionManager::Slot* slot : user_slots()) {
    recorders.push_back(std::make_unique<TableRecorder>(*slot));
  }
  bool answered = true;
  try {
    caller_.call(call.command, call.args);
  } catch (const std::runtime_error&) {
    answered = false;
  }
  Tables read;
  for (const auto& recorder : recorders)
    read.insert(recorder->read().begin(), recorder->read().end());
  return {read, answered};
}

Tables schema_tables(db::Connection& conn) {
  // In `LIKE` a bare underscore matches any character, so it is escaped: a table named `sqlitex`
  // would stay in the list, while SQLite's own `sqlite_` tables are dropped, as in `record_read`.
  const std::vector<std::string> names = conn.query_all<std::string>(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\'",
      {}, [](const db::Row& row) { return row.get_text(0); });
  return {names.begin(), names.end()};
}

std::map<std::string, Tables> derive_tables_read(const host::dispatch::CommandTable& table) {
  const CommandFixture fixture;
  FixtureProgram program(fixture);
  const Tables every = schema_tables(program.user_connection());
  std::map<std::string, Tables> out;
  std::set<std::string> answered;
  for (const CommandCall& call : fixture.reads()) {
    // A refused read still read what it looked at before.
    const auto [read, ok] = program.run_read(call);
    // Calls of one command add up: if one reads {a} and another {a, b}, the command reads {a, b}.
    // A single answered call is enough to trust that union.
    out[call.command].insert(read.begin(), read.end());
    if (ok) answered.insert(call.command);
  }
  for (const host::dispatch::Command* command : table.all()) {
    if (!command->only_reads) continue;
    // Refused every time, a read is not known: it may read anything.
    if (!command->uses_database) {
      out[command->name] = {};
    } else if (!answered.contains(command->name)) {
      // This replaces the partial set gathered from refused calls, which may have stopped before
      // reaching other tables.
      out[command->name] = every;
    }
  }
  return out;
}

}  // namespace zarn::testing
