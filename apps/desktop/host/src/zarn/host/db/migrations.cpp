// The steps that bring a user's database to this build's schema, and the
// judge of where a file stands. Every user's file depends on the rules they
// keep; each is checked by a test:
// - A migration gets a new name, never a changed one: a file records the
//   names it ran, and a name this build does not know marks a newer
//   version's file, refused (tests/desktop/released_files_test.cpp, on the
//   files released versions wrote).
// - The base schema is frozen (core/.../schema.cpp): a file's expected schema
//   is the base schema plus the steps it records, so a column added there is
//   missing from every released file. A new column goes in a new step
//   (ReleasedFiles.TheBaseSchemaIsFrozen).
// - A step's objects use IF NOT EXISTS forms and run again on every migration
//   of a file; what a step does to rows is its backfill, run only on a file
//   that does not record the step yet (migrations_test.cpp, and every row of
//   the released files kept).
// - A file that records every step is only read (Migrations.ACurrentDatabaseIsOnlyRead).
#include "zarn/host/db/migrations.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/schema.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/schema_objects.hpp"

namespace zarn::host {

namespace {

constexpr std::string_view kRecordTable = "schema_migrations";

void record(db::Connection& conn, std::string_view name) {
  conn.execute("INSERT OR IGNORE INTO schema_migrations (name) VALUES (?1)", {name});
}

// A column that already exists is the normal case on every later start; any
// other failure (a damaged or locked file) must stop the run.
void add_column(db::Connection& conn, std::string_view sql) {
  try {
    conn.execute(sql);
  } catch (const db::Error& e) {
    if (std::string_view(e.what()).starts_with("duplicate column name")) return;
    throw;
  }
}

void create_record_table(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS schema_migrations (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    executed_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql");
}

void cashlike_inclusions(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS cashlike_inclusions (
    symbol TEXT PRIMARY KEY,
    created_at TEXT DEFAULT (CURRENT_TIMESTAMP),
    FOREIGN KEY (symbol) REFERENCES symbols(symbol) ON DELETE CASCADE
))sql");
}

void cash_flows(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS cash_flows (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    effective_date TEXT NOT NULL,
    amount REAL NOT NULL,
    flow_type TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'posted',
    included_in_performance INTEGER NOT NULL DEFAULT 1,
    description TEXT,
    account_id TEXT,
    source TEXT NOT NULL DEFAULT 'manual',
    source_fingerprint TEXT UNIQUE NOT NULL,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
))sql");
  conn.execute("CREATE INDEX IF NOT EXISTS idx_cash_flows_date ON cash_flows(effective_date)");
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_cash_flows_perf ON cash_flows(included_in_performance, "
      "effective_date)");
}

void sleeves(db::Connection& conn) {
  conn.execute(kSleevesTable);
  conn.execute(kSleeveSymbolsTable);
  conn.execute_batch(kSleeveSymbolsIndexes);
  conn.execute_batch(kSleevesUpdatedAtTrigger);
}

void categories(db::Connection& conn) {
  conn.execute(kCategoriesTable);
  conn.execute("DROP VIEW IF EXISTS category_breakdown");
  conn.execute_batch(kCategoryBreakdownView);
}

void app_state(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS app_state (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql");
}

void holding_history_cost_basis(db::Connection& conn) {
  add_column(conn, "ALTER TABLE holding_history ADD COLUMN cost_basis REAL");
  add_column(conn,
             "ALTER TABLE holding_history ADD COLUMN is_cost_basis_approximate INTEGER DEFAULT 0");
}

// A history row stored before its cost was kept gets today's cost of its
// symbol, marked approximate.
void holding_history_cost_backfill(db::Connection& conn) {
  conn.execute(R"sql(UPDATE holding_history
SET cost_basis = (SELECT ps.total_cost_basis FROM portfolio_summary ps
                  WHERE ps.symbol = holding_history.symbol),
    is_cost_basis_approximate = 1
WHERE cost_basis IS NULL)sql");
}

void allocation_decisions(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS allocation_decisions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id TEXT NOT NULL,
    name TEXT,
    notes TEXT,
    status TEXT NOT NULL CHECK (status IN ('proposed','confirmed','dismissed')),
    idle_start TEXT,
    idle_end TEXT,
    confidence_score REAL,
    confidence_factors TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    confirmed_at TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql");
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_allocation_decisions_account ON "
      "allocation_decisions(account_id)");
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_allocation_decisions_status ON allocation_decisions(status)");
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS allocation_decision_legs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    decision_id INTEGER NOT NULL,
    transaction_id INTEGER NOT NULL,
    role TEXT NOT NULL CHECK (role IN ('source','destination')),
    amount_attributed REAL NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (decision_id) REFERENCES allocation_decisions(id) ON DELETE CASCADE,
    FOREIGN KEY (transaction_id) REFERENCES transactions(id),
    UNIQUE (decision_id, transaction_id)
))sql");
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_allocation_decision_legs_decision ON "
      "allocation_decision_legs(decision_id)");
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_allocation_decision_legs_txn ON "
      "allocation_decision_legs(transaction_id)");
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS counterfactual_prices (
    symbol TEXT NOT NULL,
    as_of_date TEXT NOT NULL,
    price REAL NOT NULL,
    fetched_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (symbol, as_of_date)
))sql");
  conn.execute_batch(R"sql(CREATE TRIGGER IF NOT EXISTS trg_allocation_decisions_updated_at
AFTER UPDATE ON allocation_decisions
FOR EACH ROW
WHEN NEW.updated_at = OLD.updated_at
BEGIN
    UPDATE allocation_decisions SET updated_at = CURRENT_TIMESTAMP WHERE id = OLD.id;
END;)sql");
}

void destination_type(db::Connection& conn) {
  add_column(conn,
             "ALTER TABLE allocation_decisions ADD COLUMN destination_type TEXT NOT NULL DEFAULT "
             "'security' CHECK (destination_type IN ('security','cash'))");
}

// Only confirmed decisions are relabelled: a dismissal has no destination
// legs by nature and must keep the type it was dismissed with.
void backfill_cash_type(db::Connection& conn) {
  conn.execute(R"sql(UPDATE allocation_decisions
SET destination_type = 'cash'
WHERE destination_type = 'security'
  AND status = 'confirmed'
  AND id NOT IN (SELECT DISTINCT decision_id FROM allocation_decision_legs
                 WHERE role = 'destination'))sql");
}

void account_aliases(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS account_aliases (
    account_id TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql");
  conn.execute_batch(R"sql(CREATE TRIGGER IF NOT EXISTS trg_account_aliases_updated_at
AFTER UPDATE ON account_aliases
FOR EACH ROW
WHEN NEW.updated_at = OLD.updated_at
BEGIN
    UPDATE account_aliases SET updated_at = CURRENT_TIMESTAMP WHERE account_id = OLD.account_id;
END;)sql");
}

// Indexes that keep two reads in step with the data: the account summary's
// top symbols count an account's trades symbol by symbol, and a sleeve's
// symbol history reads a symbol's values snapshot by snapshot, both in index
// order instead of sorting or visiting table rows spread over the whole file.
void linear_read_indexes(db::Connection& conn) {
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_transactions_account_symbol ON transactions(account_id, "
      "symbol)");
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_history_symbol_cover ON holding_history(symbol, "
      "snapshot_id, total_value)");
}

// The value and performance histories of a sleeve look up its symbols'
// rows snapshot by snapshot, and the portfolio history reads every row of
// its snapshots: an index holding what they read, so that SQLite builds none
// of its own over the whole history on every call.
void history_snapshot_index(db::Connection& conn) {
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_history_snapshot_cover ON holding_history(snapshot_id, "
      "symbol, total_value, cost_basis, is_cost_basis_approximate, category)");
}

// The account summary's latest day of each account, one look instead of a
// pass over the account's trades.
void account_date_index(db::Connection& conn) {
  conn.execute(
      "CREATE INDEX IF NOT EXISTS idx_transactions_account_date ON transactions(account_id, "
      "order_date)");
}

// Every positions download an import read, so that the holdings of each date
// are made from all of them whatever the order of the imports
// (core/.../csv_import/downloads.hpp).
void position_downloads(db::Connection& conn) {
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS position_downloads (
    id INTEGER PRIMARY KEY,
    fingerprint TEXT NOT NULL UNIQUE,
    file_name TEXT NOT NULL,
    snapshot_date TEXT NOT NULL,
    downloaded_at INTEGER NOT NULL,
    imported_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql");
  conn.execute(R"sql(CREATE TABLE IF NOT EXISTS position_download_rows (
    download_id INTEGER NOT NULL REFERENCES position_downloads(id) ON DELETE CASCADE,
    line INTEGER NOT NULL,
    account_name TEXT NOT NULL,
    account_number TEXT NOT NULL,
    symbol TEXT NOT NULL,
    description TEXT NOT NULL,
    quantity TEXT NOT NULL,
    current_value TEXT NOT NULL,
    cost_basis_total TEXT NOT NULL,
    last_price TEXT NOT NULL,
    total_gain_loss_dollar TEXT NOT NULL,
    total_gain_loss_percent TEXT NOT NULL,
    PRIMARY KEY (download_id, line)
))sql");
}

void nothing(db::Connection&) {}

// `apply` creates what the step adds, with IF NOT EXISTS forms, and runs on
// every migration of a file; `backfill` changes rows, and runs only on a file
// that does not record the step yet: run again, it would rewrite rows the
// user's later work made.
struct Migration {
  std::string_view name;
  void (*apply)(db::Connection&);
  void (*backfill)(db::Connection&) = nullptr;
};

constexpr std::string_view kBaseSchema = "001_create_base_schema";

constexpr Migration kNamedMigrations[] = {
    {"002_create_transactions_table", nothing},
    {"004_create_cashlike_inclusions_table", cashlike_inclusions},
    {"005_create_cash_flows_table", cash_flows},
    {"006_create_sleeves_tables", sleeves},
    {"007_create_categories_table", categories},
    {"008_create_app_state_table", app_state},
    {"009_holding_history_cost_basis", holding_history_cost_basis, holding_history_cost_backfill},
    {"010_allocation_decisions", allocation_decisions},
    {"011_allocation_decision_destination_type", destination_type},
    {"012_allocation_decision_backfill_cash_type", nothing, backfill_cash_type},
    {"013_account_aliases", account_aliases},
    {"014_linear_read_indexes", linear_read_indexes},
    {"015_history_snapshot_index", history_snapshot_index},
    {"016_account_date_index", account_date_index},
    {"017_position_downloads", position_downloads},
};

bool is_known(std::string_view name) {
  const std::span<const std::string_view> names = migration_names();
  return std::ranges::find(names, name) != names.end();
}

std::set<std::string> texts_of(db::Connection& conn, std::string_view sql) {
  std::set<std::string> out;
  conn.for_each_row(sql, {}, [&](const db::Row& r) { out.insert(r.get_text(0)); });
  return out;
}

// Every step's objects, each repeatable on a database that has them already,
// and the backfills of the steps not recorded yet.
void apply_all(db::Connection& conn) {
  create_record_table(conn);
  const std::set<std::string> recorded =
      texts_of(conn, "SELECT name FROM schema_migrations WHERE typeof(name) = 'text'");
  try {
    apply_base_schema(conn);
  } catch (const CoreError& e) {
    throw AppError::core(e);
  }
  record(conn, kBaseSchema);
  for (const Migration& m : kNamedMigrations) {
    m.apply(conn);
    if (m.backfill != nullptr && !recorded.contains(std::string(m.name))) m.backfill(conn);
    record(conn, m.name);
  }
}

std::set<std::string> table_names(db::Connection& conn) {
  return texts_of(
      conn, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
}

// The names in schema_migrations, a table known to be the one this build writes.
std::set<std::string> recorded_names(db::Connection& conn) {
  return texts_of(conn, "SELECT name FROM schema_migrations WHERE typeof(name) = 'text'");
}

// The schema this build writes into a database that records `recorded`
// (nothing: one from before migrations were recorded), built by running
// those very steps into a fresh database.
db::Connection expected_database(const std::optional<std::set<std::string>>& recorded) {
  db::Connection fresh = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE);
  if (recorded) create_record_table(fresh);
  apply_base_schema(fresh);
  for (const Migration& m : kNamedMigrations) {
    if (recorded && recorded->contains(std::string(m.name))) m.apply(fresh);
  }
  return fresh;
}

std::set<std::string> all_recorded() {
  const std::span<const std::string_view> names = migration_names();
  return {names.begin(), names.end()};
}

// Why a database with a table of ours is not ours: a stamp of another
// program, or a schema other than the one this build writes.
std::optional<std::string> foreign_stamp(db::Connection& conn) {
  const auto pragma = [&](std::string_view sql) {
    return conn.query_row<std::int64_t>(sql, {}, [](const db::Row& r) { return r.get_i64(0); });
  };
  // The program sets neither number, so any other value is another program's.
  if (const std::int64_t id = pragma("PRAGMA application_id"); id != 0) {
    return fmt::format("it carries the application id {} of another program", id);
  }
  if (const std::int64_t version = pragma("PRAGMA user_version"); version != 0) {
    return fmt::format("it carries the user version {}, which ZARN Terminal never sets", version);
  }
  return std::nullopt;
}

}  // namespace

SchemaState read_schema_state(db::Connection& conn) {
  if (std::optional<std::string> stamp = foreign_stamp(conn)) {
    return {.kind = SchemaState::Kind::Foreign, .reason = std::move(*stamp)};
  }
  const std::set<std::string> tables = table_names(conn);
  const schema::Objects objects = schema::read_objects(conn);
  if (objects.by_name.empty() && !objects.repeated) return {.kind = SchemaState::Kind::Empty};
  db::Connection latest = expected_database(all_recorded());
  // The record of migrations is read only once its row in the schema is the
  // table this build writes: under that name a view or a virtual table of
  // the file would run the file's own query or parse the file's own data.
  std::optional<std::set<std::string>> recorded;
  if (schema::same_object(objects, schema::read_objects(latest), std::string(kRecordTable))) {
    recorded = recorded_names(conn);
  }
  const bool records_ours = recorded && std::ranges::any_of(*recorded, is_known);
  // Before migrations were recorded a database had only tables of ours.
  const bool ours = records_ours || std::ranges::any_of(tables, [](const std::string& t) {
                      return t != "schema_migrations" && program_tables().contains(t);
                    });
  if (!ours) return {.kind = SchemaState::Kind::Foreign};
  if (recorded) {
    const auto unknown = std::ranges::find_if_not(*recorded, is_known);
    if (unknown != recorded->end()) return {.kind = SchemaState::Kind::Newer, .unknown = *unknown};
  }
  // Row for row the statements this build's steps write at the version the
  // file records (one that records nothing: the base schema's).
  db::Connection at_version = expected_database(recorded);
  const schema::Comparison compared =
      schema::compare({.at_version = at_version, .latest = latest}, conn, objects);
  if (compared.refusal) {
    // A file that never recorded a migration of ours is told as any other
    // program's file.
    return {.kind = SchemaState::Kind::Foreign,
            .reason = records_ours ? *compared.refusal : std::string()};
  }
  const bool complete = recorded && !compared.incomplete &&
                        recorded->contains(std::string(kBaseSchema)) &&
                        std::ranges::all_of(kNamedMigrations, [&](const Migration& m) {
                          return recorded->contains(std::string(m.name));
                        });
  return {.kind = complete ? SchemaState::Kind::Current : SchemaState::Kind::Older};
}

// Read from a fresh database.
const std::set<std::string>& program_tables() {
  static const std::set<std::string> tables = [] {
    db::Connection fresh = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE);
    apply_all(fresh);
    return table_names(fresh);
  }();
  return tables;
}

std::span<const std::string_view> migration_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out{kBaseSchema};
    for (const Migration& m : kNamedMigrations) out.push_back(m.name);
    return out;
  }();
  return names;
}

SchemaState schema_state(db::Connection& conn) {
  try {
    return read_schema_state(conn);
  } catch (const db::Error& e) {
    throw AppError::database(e);
  } catch (const CoreError& e) {
    throw AppError::core(e);
  }
}

std::string foreign_database_text(std::string_view reason) {
  if (reason.empty()) return "the database is not a ZARN Terminal database and was left unchanged";
  return fmt::format("the database is not a ZARN Terminal database ({}) and was left unchanged",
                     reason);
}

std::string newer_database_text(std::string_view unknown_migration) {
  return fmt::format(
      "the database was written by a newer version of ZARN Terminal (it records the migration "
      "\"{}\", unknown to this version) and was left unchanged",
      unknown_migration);
}

void run_migrations(db::Connection& conn) {
  const SchemaState state = schema_state(conn);
  switch (state.kind) {
    case SchemaState::Kind::Foreign:
      throw AppError::message(foreign_database_text(state.reason));
    case SchemaState::Kind::Newer:
      throw AppError::message(newer_database_text(state.unknown));
    case SchemaState::Kind::Current:
      // Nothing to write: a start on a current database costs no write.
      return;
    case SchemaState::Kind::Empty:
    case SchemaState::Kind::Older:
      break;
  }
  // One transaction for the whole run: a single commit instead of one per
  // statement, and a failed run leaves the file as it was.
  try {
    db::Transaction transaction(conn);
    apply_all(conn);
    transaction.commit();
  } catch (const db::Error& e) {
    throw AppError::database(e);
  }
}

}  // namespace zarn::host
