BEGIN TRANSACTION;
CREATE TABLE account_aliases (
    account_id TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO "account_aliases" VALUES('Z20000002','Retirement','2026-12-18 03:47:36','2026-12-18 03:47:36');
CREATE TABLE allocation_decision_legs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    decision_id INTEGER NOT NULL,
    transaction_id INTEGER NOT NULL,
    role TEXT NOT NULL CHECK (role IN ('source','destination')),
    amount_attributed REAL NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (decision_id) REFERENCES allocation_decisions(id) ON DELETE CASCADE,
    FOREIGN KEY (transaction_id) REFERENCES transactions(id),
    UNIQUE (decision_id, transaction_id)
);
INSERT INTO "allocation_decision_legs" VALUES(1,1,2,'source',1448.0,'2026-12-18 03:47:36');
CREATE TABLE allocation_decisions (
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
, destination_type TEXT NOT NULL DEFAULT 'security' CHECK (destination_type IN ('security','cash')));
INSERT INTO "allocation_decisions" VALUES(1,'Z10000001','Bonds into stocks',NULL,'confirmed','2024-06-18','2026-12-18',1.0,'{"timing": 1.0, "amount_match": 1.0, "idle_duration": 1.0, "cleanliness": 1.0}','2026-12-18 03:47:36','2026-12-18 03:47:36','2026-12-18 03:47:36','cash');
CREATE TABLE app_state (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO "app_state" VALUES('onboarding.step.export_done','1','2026-12-18 03:47:36');
INSERT INTO "app_state" VALUES('onboarding.step.import_done','1','2026-12-18 03:47:36');
INSERT INTO "app_state" VALUES('onboarding.last_import_at','2026-12-18T03:47:36.918067716+00:00','2026-12-18 03:47:36');
INSERT INTO "app_state" VALUES('onboarding.step.structure_done','1','2026-12-18 03:47:36');
INSERT INTO "app_state" VALUES('onboarding.state','onboarded','2026-12-18 03:47:36');
INSERT INTO "app_state" VALUES('onboarding.completed_at','2026-12-18T03:47:36.932904880+00:00','2026-12-18 03:47:36');
INSERT INTO "app_state" VALUES('ui.toast.setup_complete_shown','0','2026-12-18 03:47:36');
CREATE TABLE cash_flows (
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
);
INSERT INTO "cash_flows" VALUES(1,'2024-06-10',750.0,'deposit','posted',1,'Electronic Funds Transfer Received (Cash)','Z10000001','imported','9304a712a823dd39','2026-12-18 03:47:36');
INSERT INTO "cash_flows" VALUES(2,'2024-06-03',-300.0,'withdrawal','posted',1,'Rent',NULL,'manual','2bd13973334745a9','2026-12-18 03:47:36');
CREATE TABLE cashlike_inclusions (
    symbol TEXT PRIMARY KEY,
    created_at TEXT DEFAULT (CURRENT_TIMESTAMP),
    FOREIGN KEY (symbol) REFERENCES symbols(symbol) ON DELETE CASCADE
);
INSERT INTO "cashlike_inclusions" VALUES('BND','2026-12-18 03:47:36');
CREATE TABLE categories (
    name TEXT PRIMARY KEY,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO "categories" VALUES('U.S. Equity','2026-12-18 03:47:36');
INSERT INTO "categories" VALUES('International Equity','2026-12-18 03:47:36');
INSERT INTO "categories" VALUES('Fixed Income','2026-12-18 03:47:36');
INSERT INTO "categories" VALUES('Cash & Cash Equivalents','2026-12-18 03:47:36');
INSERT INTO "categories" VALUES('Alternatives','2026-12-18 03:47:36');
INSERT INTO "categories" VALUES('Bonds','2026-12-18 03:47:36');
CREATE TABLE counterfactual_prices (
    symbol TEXT NOT NULL,
    as_of_date TEXT NOT NULL,
    price REAL NOT NULL,
    fetched_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (symbol, as_of_date)
);
CREATE TABLE holding_history (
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
INSERT INTO "holding_history" VALUES(1,1,'AAPL',2883.75,633.75,28.17,15.0,192.25,NULL,1,2250.0,0);
INSERT INTO "holding_history" VALUES(2,1,'BND',4326.0,-174.0,-3.87,60.0,72.1,NULL,1,4500.0,0);
INSERT INTO "holding_history" VALUES(3,1,'SPAXX**',4250.0,0.0,0.0,4250.0,1.0,NULL,1,NULL,0);
INSERT INTO "holding_history" VALUES(4,1,'VTI',10500.0,900.0,9.38,40.0,262.5,NULL,1,9600.0,0);
INSERT INTO "holding_history" VALUES(5,2,'AAPL',3159.3,909.3,40.41,15.0,210.62,NULL,1,2250.0,0);
INSERT INTO "holding_history" VALUES(6,2,'BND',2914.0,-86.0,-2.87,40.0,72.85,NULL,1,3000.0,0);
INSERT INTO "holding_history" VALUES(7,2,'SPAXX**',2190.4,0.0,0.0,2190.4,1.0,NULL,1,NULL,0);
INSERT INTO "holding_history" VALUES(8,2,'VTI',13390.0,1164.0,9.52,50.0,267.8,NULL,1,12226.0,0);
CREATE TABLE holdings (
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
INSERT INTO "holdings" VALUES(5,'AAPL','Roth IRA',15.0,2250.0,3159.3,210.62,909.3,4.04133333333333268902e+01,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "holdings" VALUES(6,'BND','Individual',40.0,3000.0,2914.0,72.85,-86.0,-2.86666666666666669627e+00,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "holdings" VALUES(7,'SPAXX**','Individual',2190.4,NULL,2190.4,1.0,NULL,NULL,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "holdings" VALUES(8,'VTI','Individual',50.0,12226.0,13390.0,267.8,1164.0,9.52069360379519125103e+00,'2026-12-18 03:47:36','2026-12-18 03:47:36');
CREATE TABLE import_metadata (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO "import_metadata" VALUES('last_holdings_import_date','2024-06-28','2026-12-18 03:47:36');
CREATE TABLE market_data (
    symbol TEXT PRIMARY KEY,
    current_price REAL,
    trailing_pe REAL,
    trailing_yield REAL,
    yield_30_day_sec REAL,
    number_of_shares REAL,
    last_updated TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (symbol) REFERENCES symbols(symbol)
);
INSERT INTO "market_data" VALUES('AAPL',210.62,NULL,NULL,NULL,15.0,'2026-12-18 03:47:36');
INSERT INTO "market_data" VALUES('BND',72.85,NULL,3.62,4.41,40.0,'2026-12-18 03:47:36');
INSERT INTO "market_data" VALUES('SPAXX**',1.0,NULL,NULL,NULL,2190.4,'2026-12-18 03:47:36');
INSERT INTO "market_data" VALUES('VTI',267.8,NULL,1.31,NULL,50.0,'2026-12-18 03:47:36');
CREATE TABLE market_index_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    index_symbol TEXT NOT NULL,
    index_name TEXT NOT NULL,
    price_date DATE NOT NULL,
    close_price REAL NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(index_symbol, price_date)
);
CREATE TABLE portfolio_snapshots (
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
INSERT INTO "portfolio_snapshots" VALUES(1,'2024-05-31',21959.75,21959.75,0.0,4,NULL,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "portfolio_snapshots" VALUES(2,'2024-06-28',21653.7,21653.7,0.0,4,NULL,'2026-12-18 03:47:36','2026-12-18 03:47:36');
CREATE TABLE schema_migrations (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    executed_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO "schema_migrations" VALUES(1,'001_create_base_schema','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(2,'002_create_transactions_table','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(3,'004_create_cashlike_inclusions_table','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(4,'005_create_cash_flows_table','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(5,'006_create_sleeves_tables','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(6,'007_create_categories_table','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(7,'008_create_app_state_table','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(8,'009_holding_history_cost_basis','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(9,'010_allocation_decisions','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(10,'011_allocation_decision_destination_type','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(11,'012_allocation_decision_backfill_cash_type','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(12,'013_account_aliases','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(13,'014_linear_read_indexes','2026-12-18 03:47:36');
INSERT INTO "schema_migrations" VALUES(14,'015_history_snapshot_index','2026-12-18 03:47:36');
CREATE TABLE sleeve_symbols (
    sleeve_id TEXT NOT NULL,
    symbol TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (sleeve_id, symbol),
    FOREIGN KEY (sleeve_id) REFERENCES sleeves(sleeve_id) ON DELETE CASCADE,
    FOREIGN KEY (symbol) REFERENCES symbols(symbol) ON DELETE CASCADE
);
INSERT INTO "sleeve_symbols" VALUES('core','VTI','2026-12-18 03:47:36');
INSERT INTO "sleeve_symbols" VALUES('core','BND','2026-12-18 03:47:36');
CREATE TABLE sleeves (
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
INSERT INTO "sleeves" VALUES('36cefc06-76d6-46ef-8e55-7ccde66ea5d6','Core Market Exposure','Foundational broad equity exposure',NULL,NULL,NULL,0,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "sleeves" VALUES('abd535d1-250a-47b1-9f6d-e7ef388bff17','Defense & Liquidity','Stability, income, and drawdown control',NULL,NULL,NULL,1,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "sleeves" VALUES('7b249e54-7f54-47da-8124-a4b7a363fbb3','High-Conviction Positions','Capital allocated based on specific insight or belief',NULL,NULL,NULL,2,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "sleeves" VALUES('core','Core',NULL,NULL,NULL,NULL,0,'2026-12-18 03:47:36','2026-12-18 03:47:36');
CREATE TABLE symbols (
    symbol TEXT PRIMARY KEY,
    description TEXT NOT NULL,
    category TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO "symbols" VALUES('AAPL','APPLE INC',NULL,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "symbols" VALUES('BND','VANGUARD TOTAL BOND MARKET ETF','Bonds','2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "symbols" VALUES('SPAXX**','HELD IN MONEY MARKET',NULL,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "symbols" VALUES('VTI','VANGUARD TOTAL STOCK MARKET ETF',NULL,'2026-12-18 03:47:36','2026-12-18 03:47:36');
CREATE TABLE transactions (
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
INSERT INTO "transactions" VALUES(1,'2024-06-20','2024-06-21','VTI','VANGUARD TOTAL STOCK MARKET ETF',10.0,262.6,'BUY','Cash',-2626.0,0.0,0.0,'Z10000001',NULL,0.0,'2026-12-18 03:47:36','2026-12-18 03:47:36');
INSERT INTO "transactions" VALUES(2,'2024-06-18','2024-06-19','BND','VANGUARD TOTAL BOND MARKET ETF',-20.0,72.4,'SELL','Cash',1448.0,0.0,0.0,'Z10000001',NULL,0.0,'2026-12-18 03:47:36','2026-12-18 03:47:36');
CREATE INDEX idx_holdings_symbol ON holdings(symbol);
CREATE INDEX idx_holdings_account ON holdings(account_name);
CREATE INDEX idx_snapshots_date ON portfolio_snapshots(snapshot_date DESC);
CREATE INDEX idx_history_snapshot ON holding_history(snapshot_id);
CREATE INDEX idx_history_symbol ON holding_history(symbol);
CREATE INDEX idx_history_value ON holding_history(total_value DESC);
CREATE INDEX idx_market_index_date ON market_index_history(price_date DESC);
CREATE INDEX idx_market_index_symbol
    ON market_index_history(index_symbol, price_date DESC);
CREATE VIEW portfolio_summary AS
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
CREATE INDEX idx_sleeve_symbols_sleeve ON sleeve_symbols(sleeve_id);
CREATE UNIQUE INDEX ux_sleeve_symbols_symbol ON sleeve_symbols(symbol);
CREATE TRIGGER trg_sleeves_updated_at
AFTER UPDATE ON sleeves
FOR EACH ROW
WHEN NEW.updated_at = OLD.updated_at
BEGIN
    UPDATE sleeves SET updated_at = CURRENT_TIMESTAMP WHERE sleeve_id = OLD.sleeve_id;
END;
CREATE VIEW sleeve_summary AS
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
CREATE INDEX idx_cash_flows_date ON cash_flows(effective_date);
CREATE INDEX idx_cash_flows_perf ON cash_flows(included_in_performance, effective_date);
CREATE VIEW category_breakdown AS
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
CREATE INDEX idx_allocation_decisions_account ON allocation_decisions(account_id);
CREATE INDEX idx_allocation_decisions_status ON allocation_decisions(status);
CREATE INDEX idx_allocation_decision_legs_decision ON allocation_decision_legs(decision_id);
CREATE INDEX idx_allocation_decision_legs_txn ON allocation_decision_legs(transaction_id);
CREATE TRIGGER trg_allocation_decisions_updated_at
AFTER UPDATE ON allocation_decisions
FOR EACH ROW
WHEN NEW.updated_at = OLD.updated_at
BEGIN
    UPDATE allocation_decisions SET updated_at = CURRENT_TIMESTAMP WHERE id = OLD.id;
END;
CREATE TRIGGER trg_account_aliases_updated_at
AFTER UPDATE ON account_aliases
FOR EACH ROW
WHEN NEW.updated_at = OLD.updated_at
BEGIN
    UPDATE account_aliases SET updated_at = CURRENT_TIMESTAMP WHERE account_id = OLD.account_id;
END;
CREATE INDEX idx_history_symbol_cover ON holding_history(symbol, snapshot_id, total_value);
CREATE INDEX idx_history_snapshot_cover ON holding_history(snapshot_id, symbol, total_value, cost_basis, is_cost_basis_approximate, category);
CREATE INDEX idx_transactions_symbol ON transactions(symbol);
CREATE INDEX idx_transactions_order_date ON transactions(order_date DESC);
CREATE INDEX idx_transactions_symbol_date ON transactions(symbol, order_date);
CREATE INDEX idx_transactions_account_id ON transactions(account_id);
CREATE INDEX idx_transactions_symbol_cover
  ON transactions(symbol, order_date, id, action_type, quantity, price);
CREATE INDEX idx_transactions_account_cover
  ON transactions(account_id, id, symbol, order_date);
CREATE INDEX idx_transactions_account_symbol ON transactions(account_id, symbol);
DELETE FROM "sqlite_sequence";
INSERT INTO "sqlite_sequence" VALUES('portfolio_snapshots',2);
INSERT INTO "sqlite_sequence" VALUES('holding_history',8);
INSERT INTO "sqlite_sequence" VALUES('holdings',8);
INSERT INTO "sqlite_sequence" VALUES('transactions',2);
INSERT INTO "sqlite_sequence" VALUES('cash_flows',2);
INSERT INTO "sqlite_sequence" VALUES('allocation_decisions',1);
INSERT INTO "sqlite_sequence" VALUES('allocation_decision_legs',1);
COMMIT;
