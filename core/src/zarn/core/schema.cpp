// The base schema: what the first version created, frozen. Every database of
// this program was made from these statements, and the migrations
// (apps/desktop/host/.../db/migrations.cpp) expect an older file to hold
// exactly them plus the steps it records: a column added here is a column no
// released file has, and each would be refused at start. A new column, table
// or view goes in a new migration; only an index may be added here, with IF
// NOT EXISTS, where start-up then makes it in older files too
// (ReleasedFiles.TheBaseSchemaIsFrozen checks the tables against the files
// released versions wrote).
#include "zarn/core/schema.hpp"

#include <string>

#include "zarn/core/error.hpp"
#include "zarn/core/invariant.hpp"

namespace zarn {

// Holds category names in their own right, so one can exist before any symbol uses it.
// symbols.category is plain text with no foreign key to this table, so a name may also live only
// there; category_breakdown joins both sources. SQLite lets a TEXT primary key be NULL, which is
// why that view filters NULL names.
const std::string_view kCategoriesTable = R"sql(
CREATE TABLE IF NOT EXISTS categories (
    name TEXT PRIMARY KEY,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
)sql";

// The name is unique as well as the id, so two sleeves cannot share one; the comparison is
// SQLite's default and exact, so names that differ in case are two names. display_order may be
// NULL, as it has a default but no NOT NULL, and readers must allow for that. Both timestamps are
// written in UTC.
const std::string_view kSleevesTable = R"sql(
CREATE TABLE IF NOT EXISTS sleeves (
    sleeve_id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    role TEXT,
    notes_markdown TEXT,
    review_cadence_months INTEGER,
    extra_json TEXT,
    display_order INTEGER DEFAULT 0,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
)sql";

// Membership goes away with either side: deleting a sleeve or a symbol deletes the rows that name
// it, but only on a connection where foreign keys are on, which kHead sets. The same setting makes
// an insert fail when the symbol is not yet in symbols, so the symbol must be stored first.
const std::string_view kSleeveSymbolsTable = R"sql(
CREATE TABLE IF NOT EXISTS sleeve_symbols (
    sleeve_id TEXT NOT NULL,
    symbol TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (sleeve_id, symbol),
    FOREIGN KEY (sleeve_id) REFERENCES sleeves(sleeve_id) ON DELETE CASCADE,
    FOREIGN KEY (symbol) REFERENCES symbols(symbol) ON DELETE CASCADE
);
)sql";

// The unique index on symbol alone is stricter than the table's primary key: it keeps a symbol in
// at most one sleeve, so no holding counts in two sleeve totals. Moving a symbol therefore means
// removing its old row before, or while, adding the new one; a plain second insert fails.
const std::string_view kSleeveSymbolsIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_sleeve_symbols_sleeve ON sleeve_symbols(sleeve_id);
CREATE UNIQUE INDEX IF NOT EXISTS ux_sleeve_symbols_symbol ON sleeve_symbols(symbol);
)sql";

// Stamps a sleeve when an update leaves updated_at alone; an update that sets another time itself
// keeps that time, because the WHEN test is then false. The UPDATE inside does not run the trigger
// again, since SQLite fires triggers recursively only when recursive_triggers is turned on.
// Changes to sleeve_symbols do not touch sleeves, so they leave the time as it was.
const std::string_view kSleevesUpdatedAtTrigger = R"sql(
CREATE TRIGGER IF NOT EXISTS trg_sleeves_updated_at
AFTER UPDATE ON sleeves
FOR EACH ROW
WHEN NEW.updated_at = OLD.updated_at
BEGIN
    UPDATE sleeves SET updated_at = CURRENT_TIMESTAMP WHERE sleeve_id = OLD.sleeve_id;
END;
)sql";

// UNION merges equal names after trimming, and the left joins keep a category without holdings,
// with a value of 0. A symbol held in two accounts gives two joined rows, so symbols are counted
// DISTINCT while values are summed; market_data has one row per symbol and so multiplies nothing.
// The percent divides by all holdings, those without a category included, so the shares may add up
// to less than 100. Yields are percents: 1000 at a yield of 2.5 adds 25 of yearly income.
const std::string_view kCategoryBreakdownView = R"sql(
CREATE VIEW IF NOT EXISTS category_breakdown AS
WITH all_categories AS (
    SELECT TRIM(name) AS category FROM categories
    WHERE name IS NOT NULL AND TRIM(name) != ''
    UNION
    SELECT TRIM(category) AS category FROM symbols
    WHERE category IS NOT NULL AND TRIM(category) != ''
)
SELECT
    ac.category AS category,
    COUNT(DISTINCT s.symbol) AS symbol_count,
    COALESCE(SUM(h.current_value), 0) AS total_value,
    CASE
        WHEN (SELECT SUM(current_value) FROM holdings) > 0
        THEN ROUND(COALESCE(SUM(h.current_value), 0) /
                   (SELECT SUM(current_value) FROM holdings) * 100, 2)
        ELSE 0
    END AS percent_of_portfolio,
    COALESCE(SUM(CASE WHEN m.trailing_yield IS NOT NULL AND m.trailing_yield > 0
                      THEN h.current_value * (m.trailing_yield / 100) ELSE 0 END), 0)
        AS estimated_annual_income_trailing,
    COALESCE(SUM(CASE WHEN m.yield_30_day_sec IS NOT NULL AND m.yield_30_day_sec > 0
                      THEN h.current_value * (m.yield_30_day_sec / 100) ELSE 0 END), 0)
        AS estimated_annual_income_30day
FROM all_categories ac
LEFT JOIN symbols s ON TRIM(s.category) = ac.category
LEFT JOIN holdings h ON s.symbol = h.symbol
LEFT JOIN market_data m ON s.symbol = m.symbol
GROUP BY ac.category
ORDER BY total_value DESC, ac.category;
)sql";

namespace {

const std::string_view kHead = R"sql(
PRAGMA foreign_keys = ON;

CREATE TABLE IF NOT EXISTS symbols (
    symbol TEXT PRIMARY KEY,
    description TEXT NOT NULL,
    category TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS holdings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    symbol TEXT NOT NULL,
    account_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    cost_basis REAL,
    current_value REAL,
    last_price REAL,
    total_gain_loss_dollars REAL,
    total_gain_loss_percent REAL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (symbol) REFERENCES symbols(symbol),
    UNIQUE(symbol, account_name)
);
CREATE INDEX IF NOT EXISTS idx_holdings_symbol ON holdings(symbol);
CREATE INDEX IF NOT EXISTS idx_holdings_account ON holdings(account_name);

CREATE TABLE IF NOT EXISTS market_data (
    symbol TEXT PRIMARY KEY,
    current_price REAL,
    trailing_pe REAL,
    trailing_yield REAL,
    yield_30_day_sec REAL,
    number_of_shares REAL,
    last_updated TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (symbol) REFERENCES symbols(symbol)
);

CREATE TABLE IF NOT EXISTS portfolio_snapshots (
    snapshot_id INTEGER PRIMARY KEY AUTOINCREMENT,
    snapshot_date DATE UNIQUE NOT NULL,
    total_value REAL NOT NULL,
    in_market_value REAL NOT NULL,
    ballast_value REAL NOT NULL,
    num_holdings INTEGER NOT NULL,
    notes TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX IF NOT EXISTS idx_snapshots_date ON portfolio_snapshots(snapshot_date DESC);

CREATE TABLE IF NOT EXISTS import_metadata (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS holding_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    snapshot_id INTEGER NOT NULL,
    symbol TEXT NOT NULL,
    total_value REAL NOT NULL,
    gain_loss_dollar REAL,
    gain_loss_percent REAL,
    quantity REAL,
    current_price REAL,
    category TEXT,
    account_positions INTEGER,
    cost_basis REAL,
    is_cost_basis_approximate INTEGER DEFAULT 0,
    FOREIGN KEY (snapshot_id) REFERENCES portfolio_snapshots(snapshot_id),
    FOREIGN KEY (symbol) REFERENCES symbols(symbol),
    UNIQUE(snapshot_id, symbol)
);
CREATE INDEX IF NOT EXISTS idx_history_snapshot ON holding_history(snapshot_id);
CREATE INDEX IF NOT EXISTS idx_history_symbol ON holding_history(symbol);
CREATE INDEX IF NOT EXISTS idx_history_value ON holding_history(total_value DESC);

CREATE TABLE IF NOT EXISTS market_index_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    index_symbol TEXT NOT NULL,
    index_name TEXT NOT NULL,
    price_date DATE NOT NULL,
    close_price REAL NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(index_symbol, price_date)
);
CREATE INDEX IF NOT EXISTS idx_market_index_date ON market_index_history(price_date DESC);
CREATE INDEX IF NOT EXISTS idx_market_index_symbol
    ON market_index_history(index_symbol, price_date DESC);

CREATE TABLE IF NOT EXISTS transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_date TEXT NOT NULL,
    settlement_date TEXT NOT NULL,
    symbol TEXT NOT NULL,
    description TEXT,
    quantity REAL NOT NULL,
    price REAL NOT NULL,
    action_type TEXT NOT NULL CHECK (action_type IN ('BUY', 'SELL')),
    transaction_type TEXT,
    amount REAL,
    commission REAL DEFAULT 0.0,
    fees REAL DEFAULT 0.0,
    account_id TEXT NOT NULL,
    account_name TEXT,
    cash_balance_after REAL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(order_date, symbol, account_id, quantity, price)
);
CREATE INDEX IF NOT EXISTS idx_transactions_symbol ON transactions(symbol);
CREATE INDEX IF NOT EXISTS idx_transactions_order_date ON transactions(order_date DESC);
CREATE INDEX IF NOT EXISTS idx_transactions_symbol_date ON transactions(symbol, order_date);
CREATE INDEX IF NOT EXISTS idx_transactions_account_id ON transactions(account_id);
-- Cover what the sleeve trade groups and the account summaries read, so those
-- never visit the table's rows; a file made before them gains them at start-up.
-- The id right after the searched columns keeps the rows in the order the
-- narrower indexes give them, and so every sum and tie as it was.
CREATE INDEX IF NOT EXISTS idx_transactions_symbol_cover
  ON transactions(symbol, order_date, id, action_type, quantity, price);
CREATE INDEX IF NOT EXISTS idx_transactions_account_cover
  ON transactions(account_id, id, symbol, order_date);

CREATE VIEW IF NOT EXISTS portfolio_summary AS
SELECT
    s.symbol AS symbol,
    s.description AS description,
    s.category AS category,
    COALESCE(SUM(h.quantity), 0) AS total_quantity,
    COALESCE(SUM(h.current_value), 0) AS total_value,
    COALESCE(SUM(h.cost_basis), 0) AS total_cost_basis,
    COALESCE(SUM(h.total_gain_loss_dollars), 0) AS total_gain_loss,
    CASE
        WHEN COALESCE(SUM(h.cost_basis), 0) > 0
        THEN ROUND(COALESCE(SUM(h.total_gain_loss_dollars), 0) /
                   COALESCE(SUM(h.cost_basis), 0) * 100, 2)
        ELSE 0
    END AS gain_loss_percent,
    COUNT(DISTINCT h.account_name) AS num_accounts,
    m.current_price AS current_price,
    m.trailing_pe AS trailing_pe,
    m.trailing_yield AS trailing_yield,
    m.yield_30_day_sec AS yield_30_day_sec,
    m.number_of_shares AS number_of_shares,
    CASE
        WHEN m.trailing_yield IS NOT NULL AND m.trailing_yield > 0
        THEN ROUND(COALESCE(SUM(h.current_value), 0) * (m.trailing_yield / 100), 2)
        ELSE 0
    END AS estimated_annual_income_trailing,
    CASE
        WHEN m.yield_30_day_sec IS NOT NULL AND m.yield_30_day_sec > 0
        THEN ROUND(COALESCE(SUM(h.current_value), 0) * (m.yield_30_day_sec / 100), 2)
        ELSE 0
    END AS estimated_annual_income_30day
FROM symbols s
LEFT JOIN holdings h ON s.symbol = h.symbol
LEFT JOIN market_data m ON s.symbol = m.symbol
GROUP BY s.symbol, s.description, s.category, m.current_price, m.trailing_pe,
         m.trailing_yield, m.yield_30_day_sec, m.number_of_shares;
)sql";

// Reads portfolio_summary, which has one row per symbol, so the join repeats no value. A sleeve
// without members still gives a row, with a count and a value of 0, and a member that is not held
// counts as a symbol but adds nothing. In ORDER BY, total_value is the sleeve's sum from the
// output column. export_sleeves adds no order of its own and depends on this one.
const std::string_view kSleeveSummaryView = R"sql(
CREATE VIEW IF NOT EXISTS sleeve_summary AS
SELECT
    sl.sleeve_id AS sleeve_id,
    sl.name AS name,
    sl.role AS role,
    sl.notes_markdown AS notes_markdown,
    sl.display_order AS display_order,
    COUNT(DISTINCT ss.symbol) AS symbol_count,
    COALESCE(SUM(ps.total_value), 0) AS total_value,
    COALESCE(SUM(ps.total_cost_basis), 0) AS total_cost_basis,
    CASE
        WHEN (SELECT SUM(total_value) FROM portfolio_summary) > 0
        THEN ROUND(COALESCE(SUM(ps.total_value), 0) /
                   (SELECT SUM(total_value) FROM portfolio_summary) * 100, 2)
        ELSE 0
    END AS percent_of_portfolio,
    sl.created_at AS created_at,
    sl.updated_at AS updated_at
FROM sleeves sl
LEFT JOIN sleeve_symbols ss ON sl.sleeve_id = ss.sleeve_id
LEFT JOIN portfolio_summary ps ON ss.symbol = ps.symbol
GROUP BY sl.sleeve_id, sl.name, sl.role, sl.notes_markdown, sl.display_order,
         sl.created_at, sl.updated_at
ORDER BY sl.display_order, total_value DESC, sl.name;
)sql";

// Counts matches that do not overlap, going on after the end of each. The word must not be empty:
// an empty one is found at the same place each time and the loop would not end.
std::size_t count_of(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + word.size())) {
    ++n;
  }
  return n;
}

}  // namespace

// Joins all parts into one batch, checks its text and runs it. The check compares counts: a CREATE
// without IF NOT EXISTS adds one to the left side and none to the right, and the program stops
// before the file is touched. It reads plain text, so the word CREATE followed by a space inside
// an SQL comment would also count, and a new kind of object needs its own term in the sum.
void apply_base_schema(db::Connection& conn) {
  std::string batch;
  // The order matters for indexes and triggers, which SQLite refuses when their table is absent,
  // so the sleeve tables come before theirs. Views are not resolved until they are used, so
  // category_breakdown may come before the categories table it reads.
  for (const std::string_view part :
       {kHead, kCategoryBreakdownView, kCategoriesTable, kSleevesTable, kSleeveSymbolsTable,
        kSleeveSymbolsIndexes, kSleevesUpdatedAtTrigger, kSleeveSummaryView}) {
    // No separator is needed, as each part ends its last statement with a semicolon and a line
    // break.
    batch += part;
  }
  // Every start runs these statements on the file it opens, which holds them
  // already: each object is made only where it is absent.
  ZARN_INVARIANT(
      count_of(batch, "CREATE ") == count_of(batch, "CREATE TABLE IF NOT EXISTS ") +
                                        count_of(batch, "CREATE INDEX IF NOT EXISTS ") +
                                        count_of(batch, "CREATE VIEW IF NOT EXISTS ") +
                                        count_of(batch, "CREATE TRIGGER IF NOT EXISTS ") +
                                        count_of(batch, "CREATE UNIQUE INDEX IF NOT EXISTS "),
      "the base schema makes each object with IF NOT EXISTS");
  translate_db_errors([&] { conn.execute_batch(batch); });
}

}  // namespace zarn
