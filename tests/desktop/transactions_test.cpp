/*
 * Tests the import of broker CSV exports into the user's database and the queries that read the
 * trades back. import_transaction_csvs is given paths and goes through the file reader, while
 * store_imported_transactions is handed trades already parsed, which allows hundreds of rows
 * without CSV text. Each test builds its own ManagedDatabases, puts files or rows into it, and
 * mostly checks the tables with plain SQL through on_user. The failure tests also check what an
 * import must leave as it was: indexes, connection settings and foreign key enforcement.
 */
#include "zarn/host/commands/transactions.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "body_answer.hpp"
#include "error_of.hpp"
#include "zarn/core/fingerprint.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::db::Row;
using zarn::host::DataSource;
using zarn::testing::error_of;
using zarn::testing::ManagedDatabases;

namespace {

// A fixed day handed to each import; it comes back as import_date 2024-02-03, so the expected
// answer does not depend on the clock.
constexpr zarn::text::Date kImportDay{std::chrono::year(2024), std::chrono::month(2),
                                      std::chrono::day(3)};

// A broker export as it comes: blank lines first, one column the reader does
// not know, rows that are neither trades nor cash, and the closing disclaimer.
constexpr std::string_view kHistory =
    "\n\n"
    "Run Date,Action,Symbol,Description,Type,Exchange Quantity,Price ($),Quantity,"
    "Commission ($),Fees ($),Accrued Interest ($),Amount ($),Cash Balance ($),Settlement Date\n"
    "01/05/2024,YOU BOUGHT APPLE INC (AAPL) (Cash),AAPL,APPLE INC,Cash,0,150.25,10,,,,-1502.5,"
    "Processing,01/08/2024\n"
    "01/10/2024,YOU SOLD MICROSOFT CORP (MSFT) (Cash),MSFT,MICROSOFT CORP,Cash,0,400,-5,0.5,0.02,"
    ",1999.48,3000,01/12/2024\n"
    "01/11/2024,REINVESTMENT,SPAXX,GOVERNMENT MONEY MARKET,Cash,0,1,0,,,,0,3000,01/11/2024\n"
    "01/12/2024,YOU BOUGHT VANGUARD (VTI) (Cash),VTI,VANGUARD TOTAL,Cash,0,250,2,,,,-500,,\n"
    "01/13/2024,YOU BOUGHT INVESCO (QQQ) (Cash),QQQ,INVESCO QQQ,Cash,0,400,1,,,,$-400,,"
    "01/15/2024\n"
    "01/14/2024,YOU BOUGHT BERKSHIRE (BRK.B) (Margin), brk.b ,BERKSHIRE HATHAWAY,Margin,0,410.5,3,"
    ",,,-1231.5,,01/16/2024\n"
    "01/05/2024,ELECTRONIC FUNDS TRANSFER RECEIVED,,No Description,Cash,0,,0.000,,,,500,1234.56,"
    "01/08/2024\n"
    "01/20/2024,DIRECT DEBIT CARD PAYMENT,,No Description,Cash,0,,,,,,-75,Processing,\n"
    "01/21/2024,Electronic Funds Transfer Received,,No Description,Cash,,,,,,,\"$1,000\",2000,\n"
    "\n"
    "\"The data and information in this spreadsheet is provided to you solely for your use, and "
    "is not for distribution.\"\n"
    "\"Date downloaded 01/25/2024 10:00 am\"\n";

std::vector<std::string> stored(Connection& conn, std::string_view sql) {
  return conn.query_all<std::string>(sql, {}, [](const Row& r) { return r.get_text(0); });
}

// Stores one trade directly, past the importer. A quantity above zero makes a BUY, anything else a
// SELL. The amount is quantity times price, so a sale of 2 at 400 is stored as -800, the opposite
// of the sign in a broker export. The one date serves as both order and settlement date.
void insert_trade(Connection& conn, std::string_view date, std::string_view symbol, double quantity,
                  double price, std::string_view account = "A1") {
  conn.execute(
      "INSERT INTO transactions (order_date, settlement_date, symbol, description, quantity, "
      "price, action_type, transaction_type, amount, account_id) "
      "VALUES (?1, ?1, ?2, 'd', ?3, ?4, ?5, 'Cash', ?3 * ?4, ?6)",
      {date, symbol, quantity, price, quantity > 0 ? "BUY" : "SELL", account});
}

}  // namespace

// Imports two files, then the same two again. A repeat within a file is reported in skipped_rows,
// whereas duplicates_skipped counts trades that the table already holds: 0 on the first run, 6 on
// the second.
TEST(ImportTransactionCsvs, StoresTradesAndFlowsOnceAndCountsDuplicates) {
  ManagedDatabases dbs;
  // The second file has its columns in another order and leaves many out, so they have to be found
  // by header. Its first trade has the dates, price and quantity of Z1234's AAPL purchase and is
  // kept because the account differs. Its second differs from its first in the settlement date
  // alone and counts as the same trade. The " (1)" in the first name is no part of the account id.
  const std::vector<std::string> paths{
      dbs.write("History_for_Account_Z1234 (1).csv", kHistory).string(),
      dbs.write("History_for_Account_A77.csv",
                "Symbol,Run Date,Settlement Date,Price ($),Quantity\n"
                "AAPL,01/05/2024,01/08/2024,150.25,10\n"
                "AAPL,01/05/2024,01/09/2024,150.25,10\n")
          .string()};

  const auto first = import_transaction_csvs(dbs.mgr, paths, std::nullopt, kImportDay);
  // rows_read is made up of 6 trades, 3 flows and 1 skipped row; the REINVESTMENT row and the
  // disclaimer are not in it. amount_read adds trades and flows: -1634.52 for the trades and 500 -
  // 75 + 1000 = 1425 for the flows give -209.52. Accounts and symbols come back sorted, not in
  // file order.
  EXPECT_EQ(zarn::host::json::text(first),
            R"({"total_transactions_imported":6,"duplicates_skipped":0,)"
            R"("accounts_processed":["A77","Z1234"],)"
            R"("symbols_found":["AAPL","BRK.B","MSFT","QQQ","VTI"],)"
            R"("import_date":"2024-02-03","flows_imported":3,"flows_duplicates_skipped":0,)"
            // The purchase without a settlement date settles on its run date; the
            // amounts "$-400" and "$1,000" read as money; the second fill alike
            // in all the trades table tells apart is named, never dropped unseen.
            R"("rows_read":10,"rows_skipped":1,"skipped_rows":[)"
            R"({"file":"History_for_Account_A77.csv","line":3,"row":"01/05/2024, AAPL",)"
            R"("reason":"the same trade as line 2","amount":null}],)"
            R"("amount_read":-209.52,"amount_skipped":0.0,"rows_noted":[],"files_skipped":[]})");

  dbs.on_user([](Connection& conn) {
    // Reading by id shows that rows are stored in the order of the paths and of the lines in each
    // file. account_name needs the ifnull because SQLite's printf writes NULL as an empty string
    // for %s. For %g it writes 0, so the last column does not tell NULL from zero.
    EXPECT_EQ(stored(conn,
                     "SELECT printf('%s|%s|%s|%s|%s|%s|%g|%g|%g|%g|%g|%s|%s|%g', order_date, "
                     "settlement_date, symbol, description, action_type, transaction_type, "
                     "quantity, price, amount, commission, fees, account_id, "
                     "ifnull(account_name, 'null'), cash_balance_after) FROM transactions "
                     "ORDER BY id"),
              (std::vector<std::string>{
                  "2024-01-05|2024-01-08|AAPL|APPLE INC|BUY|Cash|10|150.25|-1502.5|0|0|Z1234|"
                  "null|0",
                  "2024-01-10|2024-01-12|MSFT|MICROSOFT CORP|SELL|Cash|-5|400|1999.48|0.5|0.02|"
                  "Z1234|null|0",
                  "2024-01-12|2024-01-12|VTI|VANGUARD TOTAL|BUY|Cash|2|250|-500|0|0|Z1234|null|0",
                  "2024-01-13|2024-01-15|QQQ|INVESCO QQQ|BUY|Cash|1|400|-400|0|0|Z1234|null|0",
                  "2024-01-14|2024-01-16|BRK.B|BERKSHIRE HATHAWAY|BUY|Margin|3|410.5|-1231.5|0|0|"
                  "Z1234|null|0",
                  "2024-01-05|2024-01-08|AAPL||BUY||10|150.25|0|0|0|A77|null|0"}));
    // A flow takes effect on its settlement date, or on its run date when it has none, as the last
    // two show. The card payment still processing is left out of performance. The fingerprinted
    // text is account, date, action, description and the amount with two decimals. The first
    // fingerprint is a literal, so a change to the hash itself would show there.
    EXPECT_EQ(stored(conn,
                     "SELECT printf('%s|%g|%s|%s|%d|%s|%s|%s|%s', effective_date, amount, "
                     "flow_type, status, included_in_performance, description, account_id, "
                     "source, source_fingerprint) FROM cash_flows ORDER BY id"),
              (std::vector<std::string>{
                  "2024-01-08|500|deposit|posted|1|ELECTRONIC FUNDS TRANSFER RECEIVED|Z1234|"
                  "imported|545c35ef69bd967c",
                  "2024-01-20|-75|withdrawal|processing|0|DIRECT DEBIT CARD PAYMENT|Z1234|"
                  "imported|" +
                      zarn::source_fingerprint(
                          "Z1234|2024-01-20|DIRECT DEBIT CARD PAYMENT|No Description|-75.00"),
                  "2024-01-21|1000|deposit|posted|1|Electronic Funds Transfer Received|Z1234|"
                  "imported|" +
                      zarn::source_fingerprint("Z1234|2024-01-21|Electronic Funds Transfer "
                                               "Received|No Description|1000.00")}));
    // Foreign key enforcement is a setting of the connection, not of the file, so the import has
    // to hand the connection back with it on.
    EXPECT_EQ(stored(conn, "SELECT CAST(foreign_keys AS TEXT) FROM pragma_foreign_keys"),
              std::vector<std::string>{"1"});
  });

  // The stored 6 trades and 3 flows are now recognised. The repeated line in the A77 file is still
  // not counted as a duplicate, or the number would be 7.
  const auto again = import_transaction_csvs(dbs.mgr, paths, std::nullopt, kImportDay);
  EXPECT_EQ(again.total_transactions_imported, 0);
  EXPECT_EQ(again.duplicates_skipped, 6);
  EXPECT_EQ(again.flows_imported, 0);
  EXPECT_EQ(again.flows_duplicates_skipped, 3);
  EXPECT_EQ(again.symbols_found, first.symbols_found);
  dbs.on_user([](Connection& conn) {
    EXPECT_EQ(stored(conn,
                     "SELECT (SELECT COUNT(*) FROM transactions) || '/' || "
                     "(SELECT COUNT(*) FROM cash_flows)"),
              std::vector<std::string>{"6/3"});
  });
}

// With Demo as the source, a file name that does not fit is reported ahead of the read-only
// refusal, so the files must be looked at first.
TEST(ImportTransactionCsvs, FilesAreReadBeforeTheDemoRefusal) {
  ManagedDatabases dbs;
  const std::string good = dbs.write("History_for_Account_Z1.csv", kHistory).string();
  // The content is that of the accepted file, so the hyphen in the account id alone causes the
  // error.
  const std::string bad_name = dbs.write("History_for_Account_Z-1.csv", kHistory).string();
  const auto import = [&](std::vector<std::string> paths, std::optional<DataSource> source) {
    return error_of([&] { import_transaction_csvs(dbs.mgr, paths, source, kImportDay); });
  };
  EXPECT_EQ(import({}, std::nullopt), "No CSV files selected");
  EXPECT_EQ(import({good}, DataSource::Demo), "demo portfolio is read-only");
  EXPECT_EQ(import({good, bad_name}, DataSource::Demo),
            "core error: i/o error: Filename 'History_for_Account_Z-1' does not match expected "
            "pattern 'History_for_Account_<id>.csv'");
  // The first file is readable and the second does not exist. The count of 0 below shows that the
  // readable one is not stored on its own.
  EXPECT_EQ(import({good, (dbs.dir / "History_for_Account_Z2.csv").string()}, std::nullopt),
            "core error: i/o error: No such file or directory (os error 2)");
  dbs.on_user([](Connection& conn) {
    EXPECT_EQ(stored(conn, "SELECT CAST(COUNT(*) AS TEXT) FROM transactions"),
              std::vector<std::string>{"0"});
  });
}

namespace {

// Nothing but the symbol varies, so two trades with one symbol are duplicates unless the test
// changes another field, such as the quantity.
zarn::csv::ParsedTransaction trade(std::string symbol) {
  return {.order_date = "2024-01-05",
          .settlement_date = "2024-01-08",
          .symbol = std::move(symbol),
          .description = "",
          .action_type = "BUY",
          .transaction_type = "Cash",
          .account_id = "Z1",
          .account_name = std::nullopt,
          .quantity = 1,
          .price = 10};
}

// The trades' indexes as the schema defines them, which an import must leave in place.
std::vector<std::string> trade_indexes(Connection& conn) {
  // SQLite keeps a NULL sql for the indexes it makes itself for UNIQUE and PRIMARY KEY
  // constraints. Without the ifnull the joined text would be NULL too, and the name lost.
  return stored(conn,
                "SELECT name || ': ' || ifnull(sql, '') FROM sqlite_master WHERE type = 'index' "
                "AND tbl_name = 'transactions' ORDER BY name");
}

}  // namespace

TEST(StoreImportedTransactions, ManyRowsGoInInOrderWithDuplicatesAcrossStatements) {
  ManagedDatabases dbs;
  // Every symbol twice, the copies a few hundred rows apart.
  zarn::csv::HistoryFile file;
  file.accounts = {"Z1"};
  // Gives S0 to S229 and then the same again, so trade 230 repeats trade 0.
  for (int i = 0; i < 460; ++i) file.trades.push_back(trade(fmt::format("S{}", i % 230)));
  const std::vector<zarn::csv::HistoryFile> files{file};
  dbs.on_user([&](Connection& conn) {
    const std::vector<std::string> indexes = trade_indexes(conn);
    const auto first = store_imported_transactions(conn, files, kImportDay);
    EXPECT_EQ(first.total_transactions_imported, 230);
    EXPECT_EQ(first.duplicates_skipped, 230);
    // S0 must sit at id 1 and S229 at id 230; a row out of order or a gap in the ids would be
    // counted. In SQLite || binds tighter than <>, so the symbol is compared with the whole joined
    // name.
    EXPECT_EQ(stored(conn,
                     "SELECT CAST(COUNT(*) AS TEXT) FROM transactions "
                     "WHERE symbol <> 'S' || (id - 1)"),
              std::vector<std::string>{"0"});
    // An index that is dropped during the import has to come back with the same SQL.
    // integrity_check then tells whether the index entries agree with the table.
    EXPECT_EQ(trade_indexes(conn), indexes);
    EXPECT_EQ(stored(conn, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    const auto again = store_imported_transactions(conn, files, kImportDay);
    EXPECT_EQ(again.total_transactions_imported, 0);
    EXPECT_EQ(again.duplicates_skipped, 460);
    EXPECT_EQ(trade_indexes(conn), indexes);
  });
}

TEST(StoreImportedTransactions, FailedInsertKeepsEarlierRowsAndRestoresSettings) {
  // The refused row inside a later multi-row statement, into an empty table
  // and into one that already holds more rows than the import brings.
  for (const int stored_before : {0, 400}) {
    SCOPED_TRACE(stored_before);
    ManagedDatabases dbs;
    zarn::csv::HistoryFile file;
    file.accounts = {"Z1"};
    for (int i = 0; i < 300; ++i) file.trades.push_back(trade(i == 150 ? "BAD" : "T"));
    // Quantities 1 to 300 keep the T trades from being duplicates of one another. They also mark
    // each trade's position, so the highest stored quantity tells how far the import came.
    for (int i = 0; i < 300; ++i) file.trades[i].quantity = i + 1;
    const std::vector<zarn::csv::HistoryFile> files{file};
    dbs.on_user([&](Connection& conn) {
      for (int i = 0; i < stored_before; ++i) insert_trade(conn, "2020-01-01", "OLD", i + 1, 1);
      const std::vector<std::string> indexes = trade_indexes(conn);
      constexpr std::string_view kSettings =
          "SELECT foreign_keys || '/' || (SELECT temp_store FROM pragma_temp_store) || '/' || "
          "(SELECT cache_size FROM pragma_cache_size) FROM pragma_foreign_keys";
      const std::vector<std::string> settings = stored(conn, kSettings);
      // Confirms the starting values, foreign keys on and temp_store at 0, before they serve as
      // the measure below. A failed ASSERT leaves only this lambda, so the loop still goes on to
      // its next case.
      ASSERT_EQ(settings.at(0).substr(0, 4), "1/0/");
      // RAISE(ABORT) undoes everything the current statement has done, including the rows it
      // inserted before it met BAD.
      conn.execute_batch(
          "CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN NEW.symbol = 'BAD' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
      EXPECT_EQ(error_of([&] { store_imported_transactions(conn, files, kImportDay); }), "refused");
      EXPECT_FALSE(conn.in_transaction());
      // Trades 0 to 149 carry the quantities 1 to 150. A count of 150 with a maximum of 150
      // therefore means that the rows before BAD are kept, even those that shared its statement,
      // and none after it.
      EXPECT_EQ(
          stored(conn,
                 "SELECT COUNT(*) || ' up to ' || CAST(MAX(quantity) AS INTEGER) FROM transactions "
                 "WHERE symbol = 'T'"),
          std::vector<std::string>{"150 up to 150"});
      EXPECT_EQ(trade_indexes(conn), indexes);
      EXPECT_EQ(stored(conn, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
      EXPECT_EQ(stored(conn, kSettings), settings);
    });
  }
}

TEST(ImportTransactionCsvs, RefusedCommitLeavesForeignKeysOn) {
  ManagedDatabases dbs;
  const std::vector<std::string> paths{dbs.write("History_for_Account_Z1.csv", kHistory).string()};
  // The holding refers to the symbol HELD, which gives the foreign key check at the end something
  // to refuse.
  dbs.on_user([](Connection& conn) {
    // A reader blocks a commit only in rollback-journal form.
    conn.execute_batch(
        "PRAGMA journal_mode = DELETE;"
        "INSERT INTO symbols (symbol, description) VALUES ('HELD', 'held');"
        "INSERT INTO holdings (symbol, account_name, quantity) VALUES ('HELD', 'Z1', 1)");
    conn.set_busy_timeout(0);  // refused at once rather than after the usual wait
  });
  Connection reader = Connection::open(dbs.user.string(), SQLITE_OPEN_READONLY);
  // BEGIN alone takes no lock; the SELECT takes a shared one, which the open transaction keeps. A
  // writer can still prepare its changes beside it, but the commit needs an exclusive lock and is
  // refused.
  reader.execute_batch("BEGIN; SELECT COUNT(*) FROM symbols");

  EXPECT_EQ(error_of([&] { import_transaction_csvs(dbs.mgr, paths, std::nullopt, kImportDay); }),
            "database error: database is locked");
  // Gives up the shared lock, so that no error further down can come from it.
  reader.execute_batch("ROLLBACK");

  dbs.on_user([](Connection& conn) {
    EXPECT_EQ(stored(conn, "SELECT CAST(foreign_keys AS TEXT) FROM pragma_foreign_keys"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(error_of([&] { conn.execute("DELETE FROM symbols WHERE symbol = 'HELD'"); }),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(stored(conn, "SELECT CAST(COUNT(*) AS TEXT) FROM transactions"),
              std::vector<std::string>{"0"});
  });
}

TEST(TransactionReads, RowsGroupsAndNetFlows) {
  ManagedDatabases dbs;
  dbs.on_user([](Connection& conn) {
    // Three AAPL trades share a day across two accounts, for the grouped reads to add up. The one
    // in February lies beyond the end date of 2024-01-31 used for them.
    insert_trade(conn, "2024-01-05", "AAPL", 10, 100);
    insert_trade(conn, "2024-01-05", "AAPL", 30, 200, "A2");
    insert_trade(conn, "2024-01-05", "AAPL", -4, 150);
    insert_trade(conn, "2024-02-01", "AAPL", 1, 180);
    insert_trade(conn, "2024-01-20", "MSFT", -2, 400);
    // Leaves the description NULL, which makes reading this row fail at column 3. Its date, the
    // last of 2023, keeps it out of the net flows for January.
    conn.execute(
        "INSERT INTO transactions (order_date, settlement_date, symbol, quantity, price, "
        "action_type, account_id) VALUES ('2023-12-31', '', 'BARE', 1, 1, 'BUY', 'A1')");
  });

  const auto dates = [&](std::optional<std::string> start, std::optional<std::string> end) {
    std::vector<std::string> out;
    for (const auto& r : get_transactions_for_symbol(dbs.mgr, "AAPL", start, end, std::nullopt)) {
      out.push_back(r.order_date);
    }
    return out;
  };
  using Dates = std::vector<std::string>;
  // Rows come newest first, and the end date is inclusive: an end of 2024-01-05 keeps that day's
  // three trades.
  EXPECT_EQ(dates(std::nullopt, std::nullopt),
            (Dates{"2024-02-01", "2024-01-05", "2024-01-05", "2024-01-05"}));
  EXPECT_EQ(dates(std::nullopt, "2024-01-05"), (Dates{"2024-01-05", "2024-01-05", "2024-01-05"}));
  EXPECT_EQ(dates("2024-01-06", std::nullopt), Dates{"2024-02-01"});
  // Symbols are matched with their case.
  EXPECT_TRUE(get_transactions_for_symbol(dbs.mgr, "aapl", std::nullopt, std::nullopt, std::nullopt)
                  .empty());
  EXPECT_EQ(zarn::testing::tree(get_transactions_for_symbol(dbs.mgr, "MSFT", std::nullopt,
                                                            std::nullopt, std::nullopt)
                                    .at(0))
                .dump(),
            R"({"order_date":"2024-01-20","settlement_date":"2024-01-20","symbol":"MSFT",)"
            R"("description":"d","action_type":"SELL","quantity":-2.0,"price":400.0,)"
            R"("transaction_type":"Cash","amount":-800.0,"commission":0.0,"fees":0.0,)"
            R"("account_id":"A1","account_name":null})");
  // Only account_name may be NULL.
  EXPECT_EQ(error_of([&] {
              get_transactions_for_symbol(dbs.mgr, "BARE", std::nullopt, std::nullopt,
                                          std::nullopt);
            }),
            "database error: Invalid column type Null at index: 3, name: description");

  // The BUY group spans both accounts and weights the price by quantity: (10 * 100 + 30 * 200) /
  // 40 = 175, where a plain average would give 150. The sale on the same day forms the second
  // group.
  const auto groups = get_aggregated_transactions_for_symbol(dbs.mgr, "AAPL", std::nullopt,
                                                             "2024-01-31", std::nullopt);
  ASSERT_EQ(groups.size(), 2u);
  // The order of the groups is not part of what is tested, so the one wanted is picked by its
  // action.
  const auto& buys = groups[0].action_type == "BUY" ? groups[0] : groups[1];
  EXPECT_EQ(zarn::host::json::text(buys),
            R"({"order_date":"2024-01-05","symbol":"AAPL","action_type":"BUY",)"
            R"("net_quantity":40.0,"weighted_avg_price":175.0,"num_orders":2})");

  // For AAPL, purchases cost 1000 + 6000 = 7000, the sale brings 4 * 150 = 600, and 40 - 4 leaves
  // 36. Proceeds are positive although the stored amounts of these sales are negative.
  const auto flows = get_net_flows_by_symbol(dbs.mgr, "2024-01-01", "2024-01-31", std::nullopt);
  ASSERT_EQ(flows.size(), 2u);
  const auto& aapl = flows[0].symbol == "AAPL" ? flows[0] : flows[1];
  const auto& msft = flows[0].symbol == "AAPL" ? flows[1] : flows[0];
  EXPECT_EQ(zarn::host::json::text(aapl),
            R"({"symbol":"AAPL","buyCost":7000.0,"sellProceeds":600.0,"netQuantity":36.0})");
  EXPECT_EQ(zarn::host::json::text(msft),
            R"({"symbol":"MSFT","buyCost":0.0,"sellProceeds":800.0,"netQuantity":-2.0})");
}
