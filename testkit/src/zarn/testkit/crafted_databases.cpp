/*
 * Makes SQLite files that are older, damaged or tampered with, starting from a small real
 * database. Most recipes are closures that take the path of the real file and the path to write,
 * copy the one to the other and run SQL on the copy, so the real file stays as it was. Small
 * helpers build that SQL in layers, from a plain batch up to renaming an object in the schema
 * table itself. The list of crafted databases pairs such closures with a description and a message
 * text.
 */
#include "zarn/testkit/crafted_databases.hpp"

#include <sqlite3.h>

#include <fstream>

#include "zarn/testkit/databases.hpp"

namespace zarn::testing {

namespace {

// Creating the file when it is absent matters to the recipes that start from nothing instead of
// from a copy.
db::Connection open_plain(const std::filesystem::path& path) {
  return db::Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// A copy of `real` at `out` with `sql` run on it, as the sqlite3 shell would.
std::function<void(const std::filesystem::path&, const std::filesystem::path&)> edited(
    std::string sql) {
  // The SQL is captured by value because the closure outlives this call. copy_file throws when the
  // target exists, so `out` must be a new path, and it takes the main file alone, so `real` must
  // have no changes still waiting in a write-ahead log beside it.
  return [sql](const std::filesystem::path& real, const std::filesystem::path& out) {
    std::filesystem::copy_file(real, out);
    open_plain(out).execute_batch(sql);
  };
}

// `sql` run on the copy with the schema open to writes, as a file written by
// hand would have it.
std::function<void(const std::filesystem::path&, const std::filesystem::path&)> rewritten(
    const std::string& sql) {
  return edited("PRAGMA writable_schema = ON;" + sql);
}

// The statement of one table replaced: `from` in it becomes `to`.
std::function<void(const std::filesystem::path&, const std::filesystem::path&)> declared(
    const std::string& table, std::string_view from, std::string_view to) {
  // Makes an SQL string literal by doubling each single quote, which statements with quoted values
  // need: IN ('a') becomes 'IN (''a'')'.
  const auto quoted = [](std::string_view text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  };
  // Only the declaration changes; rows already stored keep their values. `from` must match the
  // stored statement to the letter, spacing included, because replace() changes nothing and
  // reports no error when it finds no match.
  return rewritten("UPDATE sqlite_schema SET sql = replace(sql, " + quoted(from) + ", " +
                   quoted(to) + ") WHERE name = '" + table + "'");
}

// `create` makes an object named `made`, which is then renamed to `name`
// (a name SQLite keeps for its own objects, which only a hand-written file
// can give).
std::function<void(const std::filesystem::path&, const std::filesystem::path&)> named_as_sqlites(
    const std::string& create, const std::string& made, const std::string& name) {
  // An UPDATE reads the old row throughout, so tbl_name is compared with the name from before the
  // change. A view carries its own name there, so "shown" becomes "sqlite_shown" in both columns,
  // while a trigger on categories keeps "categories". Every occurrence of `made` in the statement
  // is replaced, so it must be a word that appears there only as the object's name.
  return rewritten(create + ";UPDATE sqlite_schema SET name = '" + name +
                   "', tbl_name = CASE WHEN tbl_name = name THEN '" + name +
                   "' ELSE tbl_name END, sql = replace(sql, '" + made + "', '" + name +
                   "') WHERE name = '" + made + "'");
}

// What the real database was before its last two migrations.
constexpr std::string_view kOlderVersion =
    "DROP TABLE account_aliases; DROP INDEX idx_transactions_account_symbol;"
    "DROP INDEX idx_history_symbol_cover;"
    "DELETE FROM schema_migrations WHERE name IN ('013_account_aliases', "
    "'014_linear_read_indexes');";

// Does nothing until a category is inserted, and then empties both tables. It has no closing
// semicolon because the helper that takes it adds one.
constexpr std::string_view kWipeOnNewCategory =
    "CREATE TRIGGER wipe AFTER INSERT ON categories BEGIN DELETE FROM transactions; "
    "DELETE FROM cash_flows; END";

}  // namespace

// The objects go together with their migration records, so no record is left for something the
// file lacks.
void make_older_database(const std::filesystem::path& real, const std::filesystem::path& out) {
  edited(std::string(kOlderVersion))(real, out);
}

// Changes the file in place, so callers pass one they can spare. Page 1, which holds the start of
// the schema, is left alone; the damage is met when the trades are read.
void damage_a_table_page(const std::filesystem::path& file) {
  std::int64_t offset = 0;
  std::int64_t page_size = 0;
  {
    db::Connection conn = open_plain(file);
    page_size = conn.query_row<std::int64_t>("PRAGMA page_size", {},
                                             [](const db::Row& r) { return r.get_i64(0); });
    // SQLite numbers pages from 1, so with 4096-byte pages a root page of 5 starts at byte 16384.
    offset = (conn.query_row<std::int64_t>(
                  "SELECT rootpage FROM sqlite_schema WHERE name = 'transactions'", {},
                  [](const db::Row& r) { return r.get_i64(0); }) -
              1) *
             page_size;
  }
  // Opened for reading as well as writing, because writing alone would truncate the file. The
  // connection above is already closed by its block.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  out << std::string(static_cast<std::size_t>(page_size), '\xff');
}

// The other recipes lean on these rows: some edit trades 7 and 9 by id, and one finds the flow by
// its fingerprint 'c1'. The recursive query counts i from 1 to 200, so i = 7 gives a BND trade
// ordered on 2024-01-08, settled on 2024-01-10, at a price of 107.
void make_real_database(const std::filesystem::path& path) {
  db::Connection conn = migrated_database(path);
  conn.execute_batch(R"sql(
    INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total market'), ('BND', 'Bonds');
    INSERT INTO categories (name) VALUES ('Equity');
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
    INSERT INTO transactions (order_date, settlement_date, symbol, quantity, price, action_type,
                              account_id)
      SELECT date('2024-01-01', '+' || i || ' days'), date('2024-01-03', '+' || i || ' days'),
             CASE i % 2 WHEN 0 THEN 'VTI' ELSE 'BND' END, 1, 100 + i, 'BUY', 'Z1' FROM n;
    INSERT INTO cash_flows (effective_date, amount, flow_type, source_fingerprint)
      VALUES ('2024-01-01', 5000, 'deposit', 'c1');
  )sql");
}

// Building the list writes no files; each one appears when its closure is run. The message may be
// empty. The four entries that end in true leave the declarations of tables and indexes as they
// are and spoil the stored values or the b-trees instead.
std::vector<CraftedDatabase> crafted_databases() {
  const auto only_records = [](const std::filesystem::path& real,
                               const std::filesystem::path& out) {
    db::Connection conn = open_plain(out);
    // The path is bound as a parameter, so a quote in it cannot break the statement.
    conn.execute("ATTACH ?1 AS real", {real.string()});
    // Running the real file's own CREATE statement gives the new table the same columns in the
    // same order, which the SELECT * below depends on.
    conn.execute_batch(conn.query_row<std::string>(
        "SELECT sql FROM real.sqlite_schema WHERE name = 'schema_migrations'", {},
        [](const db::Row& r) { return r.get_text(0); }));
    // The bare table name means the new file's table, because SQLite looks in the main database
    // before attached ones.
    conn.execute_batch(
        "INSERT INTO schema_migrations SELECT * FROM real.schema_migrations;"
        "DETACH real");
  };
  // Ignores the real file: the result shares nothing with it but the name of one table.
  const auto foreign_categories = [](const std::filesystem::path&,
                                     const std::filesystem::path& out) {
    open_plain(out).execute_batch("CREATE TABLE categories (x); INSERT INTO categories VALUES (1)");
  };
  const std::string wipe(kWipeOnNewCategory);
  // The expected messages below spell this name out, so they must change with it.
  const std::string sqlite_wipe = "sqlite_evil";
  // Entries that add a table constraint cut the last character of the statement, its closing
  // parenthesis, and append the constraint with a new one: (a) becomes (a, CHECK (0)). The entry
  // with swapped b-trees first copies both root pages to a temporary table, since the update would
  // otherwise overwrite a number it still has to read; "the other name" is unambiguous only
  // because exactly two indexes are listed.
  return {
      {"a trigger under a name of SQLite's that deletes the trades",
       named_as_sqlites(wipe, "wipe", sqlite_wipe),
       "the trigger \"sqlite_evil\" is not one ZARN Terminal creates"},
      {"the same in an older version's file",
       named_as_sqlites(std::string(kOlderVersion) + wipe, "wipe", sqlite_wipe),
       "the trigger \"sqlite_evil\" is not one ZARN Terminal creates"},
      {"a trigger under a name of SQLite's that refuses every flow",
       named_as_sqlites("CREATE TRIGGER block BEFORE INSERT ON cash_flows "
                        "BEGIN SELECT RAISE(ABORT, 'no'); END",
                        "block", "sqlite_block"),
       "the trigger \"sqlite_block\" is not one ZARN Terminal creates"},
      {"a view under a name of SQLite's",
       named_as_sqlites("CREATE VIEW shown AS SELECT 1 AS one", "shown", "sqlite_shown"),
       "the view \"sqlite_shown\" is not one ZARN Terminal creates"},
      {"an expression index under a name of SQLite's",
       named_as_sqlites("CREATE INDEX ix ON cash_flows(abs(amount))", "ix", "sqlite_ix"),
       "the index \"sqlite_ix\" is not one ZARN Terminal creates"},
      {"a default that loads an extension",
       declared("categories", "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP",
                "created_at TIMESTAMP DEFAULT (load_extension('x'))"),
       "the column \"created_at\" of the table \"categories\" differs from the one ZARN Terminal "
       "creates"},
      {"a default that loads an extension, in a file that records no migrations",
       rewritten("DROP TABLE schema_migrations;"
                 "UPDATE sqlite_schema SET sql = replace(sql, 'DEFAULT CURRENT_TIMESTAMP', "
                 "'DEFAULT (load_extension(''x''))') WHERE name = 'categories'"),
       ""},
      {"flow amounts declared as text",
       declared("cash_flows", "amount REAL NOT NULL", "amount TEXT NOT NULL"),
       "the column \"amount\" of the table \"cash_flows\" differs from the one ZARN Terminal "
       "creates"},
      {"a sleeve order of its own by default",
       declared("sleeves", "display_order INTEGER DEFAULT 0",
                "display_order INTEGER DEFAULT -1000"),
       "the column \"display_order\" of the table \"sleeves\" differs from the one ZARN Terminal "
       "creates"},
      {"symbols compared without case",
       declared("symbols", "symbol TEXT PRIMARY KEY", "symbol TEXT COLLATE NOCASE PRIMARY KEY"),
       "the column \"symbol\" of the table \"symbols\" differs from the one ZARN Terminal "
       "creates"},
      {"decisions without the check of their status",
       declared("allocation_decisions",
                "status TEXT NOT NULL CHECK (status IN ('proposed','confirmed','dismissed'))",
                "status TEXT NOT NULL"),
       "the table \"allocation_decisions\" lacks the constraint CHECK (status IN "
       "('proposed','confirmed','dismissed'))"},
      {"an index of ours on other columns",
       rewritten("UPDATE sqlite_schema SET sql = replace(sql, '(symbol)', '(quantity)') "
                 "WHERE name = 'idx_transactions_symbol'"),
       "the index \"idx_transactions_symbol\" differs from the one ZARN Terminal creates"},
      {"a trigger that deletes the trades",
       edited("CREATE TRIGGER wipe AFTER INSERT ON categories BEGIN DELETE FROM transactions; END"),
       "the trigger \"wipe\" is not one ZARN Terminal creates"},
      {"the migration records alone", only_records, "the table \"account_aliases\" is missing"},
      {"categories as a view",
       edited("DROP TABLE categories; CREATE VIEW categories AS SELECT 1 AS id, 'x' AS name"),
       "the table \"categories\" is a view"},
      {"transactions without its columns",
       edited("DROP TABLE transactions; CREATE TABLE transactions (id INTEGER PRIMARY KEY)"),
       "the table \"transactions\" has no column \"account_id\""},
      {"a check that refuses every category",
       edited("PRAGMA writable_schema = ON;"
              "UPDATE sqlite_schema SET sql = substr(sql, 1, length(sql) - 1) || ', CHECK (0))' "
              "WHERE name = 'categories'"),
       "the table \"categories\" has a constraint ZARN Terminal does not create: CHECK (0)"},
      {"a foreign key that deletes the trades with their symbol",
       edited("PRAGMA writable_schema = ON;"
              "UPDATE sqlite_schema SET sql = substr(sql, 1, length(sql) - 1) || "
              "', FOREIGN KEY (symbol) REFERENCES symbols(symbol) ON DELETE CASCADE)' "
              "WHERE name = 'transactions'"),
       "the table \"transactions\" has a foreign key ZARN Terminal does not create: (symbol) to "
       "symbols(symbol) on update NO ACTION on delete CASCADE"},
      {"a column of its own", edited("ALTER TABLE categories ADD COLUMN colour TEXT"),
       "the table \"categories\" has a column \"colour\" that ZARN Terminal does not create"},
      {"a user version", edited("PRAGMA user_version = 999"),
       "it carries the user version 999, which ZARN Terminal never sets"},
      {"another program's application id", edited("PRAGMA application_id = 1096045394"),
       "it carries the application id 1096045394 of another program"},
      {"a foreign file whose one table is categories", foreign_categories, ""},
      {"a record of migrations that is a view over an endless query",
       edited("DROP TABLE schema_migrations; CREATE VIEW schema_migrations AS "
              "WITH RECURSIVE r(name) AS (SELECT 'x' UNION ALL SELECT name FROM r) "
              "SELECT name FROM r"),
       ""},
      {"a record of migrations that is a damaged full-text table",
       edited("DROP TABLE schema_migrations;"
              "CREATE VIRTUAL TABLE schema_migrations USING fts5(name);"
              "UPDATE schema_migrations_config SET v = 99 WHERE k = 'version'"),
       ""},
      {"a trade that breaks a CHECK constraint",
       edited("PRAGMA ignore_check_constraints = ON;"
              "UPDATE transactions SET action_type = 'GIFT' WHERE id = 7"),
       "CHECK constraint failed in transactions", true},
      {"a flow amount stored as text",
       edited("UPDATE cash_flows SET amount = 'lots' WHERE source_fingerprint = 'c1'"),
       "the column \"amount\" of the table \"cash_flows\" holds a text value", true},
      {"a trade amount stored as a blob",
       edited("UPDATE transactions SET amount = x'00' WHERE id = 9"),
       "the column \"amount\" of the table \"transactions\" holds a blob value", true},
      {"two unique indexes whose b-trees are swapped",
       rewritten("CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_schema "
                 "WHERE name IN ('sqlite_autoindex_categories_1', 'sqlite_autoindex_symbols_1');"
                 "UPDATE sqlite_master AS s SET rootpage = (SELECT rootpage FROM roots "
                 "WHERE roots.name <> s.name) WHERE name IN (SELECT name FROM roots)"),
       "index sqlite_autoindex_", true},
  };
}

}  // namespace zarn::testing
