#include "zarn/testkit/crafted_databases.hpp"

#include <sqlite3.h>

#include "zarn/testkit/databases.hpp"

namespace zarn::testing {

namespace {

db::Connection open_plain(const std::filesystem::path& path) {
  return db::Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// A copy of `real` at `out` with `sql` run on it, as the sqlite3 shell would.
std::function<void(const std::filesystem::path&, const std::filesystem::path&)> edited(
    std::string sql) {
  return [sql](const std::filesystem::path& real, const std::filesystem::path& out) {
    std::filesystem::copy_file(real, out);
    open_plain(out).execute_batch(sql);
  };
}

}  // namespace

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

std::vector<CraftedDatabase> crafted_databases() {
  const auto only_records = [](const std::filesystem::path& real,
                               const std::filesystem::path& out) {
    db::Connection conn = open_plain(out);
    conn.execute("ATTACH ?1 AS real", {real.string()});
    conn.execute_batch(
        "CREATE TABLE schema_migrations (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
        "executed_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);"
        "INSERT INTO schema_migrations SELECT * FROM real.schema_migrations;"
        "DETACH real");
  };
  const auto foreign_categories = [](const std::filesystem::path&,
                                     const std::filesystem::path& out) {
    open_plain(out).execute_batch("CREATE TABLE categories (x); INSERT INTO categories VALUES (1)");
  };
  return {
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
  };
}

}  // namespace zarn::testing
