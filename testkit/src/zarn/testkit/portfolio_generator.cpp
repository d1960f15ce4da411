/*
 * Builds a user database by starting the program in a scratch folder and sending it made-up broker
 * files and edits through its commands. Positions go in first, then the trade history, manual
 * flows, sleeves and categories, and last a few decisions on the proposals the program draws from
 * that data. Symbols, account ids and dates follow from fixed formulas, and the remaining numbers
 * from dice seeded by month or account, so the same shape and last day produce the same input.
 * Symbol 0 is the money-market position, which is why loops over traded symbols start at 1.
 */
#include "zarn/testkit/portfolio_generator.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zarn/host/startup.hpp"
#include "zarn/testkit/broker_files.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/databases.hpp"

namespace zarn::testing {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kCash = "SPAXX**";
// account_name cycles through these, so a fifth account would be called "Individual" again.
constexpr const char* kAccountNames[] = {"Individual", "Roth IRA", "Joint WROS", "Rollover IRA"};

// The same numbers on every machine: the engine's raw output, never a
// library distribution.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // 0 <= n < bound
  int below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(bound)); }
  // Whole cents between lo and hi dollars.
  double dollars(int lo, int hi) { return (lo * 100 + below((hi - lo) * 100 + 1)) / 100.0; }

 private:
  // The standard fixes this engine's sequence for a given seed, which is what the same numbers
  // everywhere rest on.
  std::mt19937 engine_;
};

std::string account_name(int account) {
  return kAccountNames[account % std::size(kAccountNames)];
}

// One positions export of every account; prices drift upward month by month.
std::vector<PositionRow> positions_rows(const std::vector<std::string>& symbols, int accounts,
                                        int month) {
  std::vector<PositionRow> out;
  // Seeded by the month, counted from 0 for the oldest, so a month's rows do not depend on how
  // many other months are generated.
  Dice dice(1000 + month);
  for (int a = 0; a < accounts; ++a) {
    const std::string id = portfolio_account_id(a);
    const std::string name = account_name(a);
    // Cash grows by 250 a month plus a random part of up to 900: in month 4 it lies between 6000
    // and 6900.
    out.push_back({.account_id = id,
                   .account_name = name,
                   .symbol = kCash,
                   .description = "HELD IN MONEY MARKET",
                   .quantity = 5000 + 250.0 * month + dice.dollars(0, 900),
                   .cash = true});
    for (std::size_t s = 1; s < symbols.size(); ++s) {
      // Between 20 and 419 dollars, fixed per symbol: symbol 1 gets 57, symbol 11 gets 27, as 407
      // wraps past 400.
      const double base = 20 + static_cast<double>(s * 37 % 400);
      // The drift is 0.4% of the base a month, without compounding: symbol 1 in month 10 costs
      // 59.28 plus up to 3 dollars.
      const double price = base * (1 + 0.004 * month) + dice.dollars(0, 3);
      // The month's part makes quantities change between any two neighbouring files: symbol 1 of
      // account 0 goes from 23 in month 0 to 27 in month 4, then back to 23 in month 5.
      const double quantity = 10 + static_cast<double>((s * 13 + a * 7) % 300) + month % 5;
      out.push_back({.account_id = id,
                     .account_name = name,
                     .symbol = symbols[s],
                     .description = symbols[s] + " COMMON STOCK",
                     .quantity = quantity,
                     .last_price = price,
                     .cost_basis = base * quantity});
    }
  }
  return out;
}

// One account's history, newest first, spread evenly over the months; every
// tenth row moves cash in or out, a third of the trades are sales.
std::vector<HistoryRow> history_rows(const std::vector<std::string>& symbols, int account, int rows,
                                     int months, text::Date last_day) {
  std::vector<HistoryRow> out;
  // All rows of the account draw from this one stream in order, so adding or dropping a draw
  // changes the rows after it.
  Dice dice(77 + account);
  // Reaches one month further back than the oldest positions file, which is dated `months` - 1
  // months back.
  const long long span_days = text::days_between(month_end(last_day, months), last_day);
  for (int i = 0; i < rows; ++i) {
    // Row 0 falls on the last day. With a span of 1000 days and 500 rows, row 250 lies 500 days
    // back; with more rows than days, several share a day.
    const text::Date day = text::add_days(last_day, -(span_days * i / rows));
    const text::Date settled = text::add_days(day, 1);
    if (i % 10 == 9) {
      // About two in three are deposits. The size is a whole number of hundreds from 100 to 5000
      // plus the row number in cents, so row 19 adds 0.19; within the first 10000 rows no two
      // flows have the same size.
      const bool in = dice.below(3) != 0;
      out.push_back({.run_date = day,
                     .action = in ? "Electronic Funds Transfer Received (Cash)"
                                  : "Electronic Funds Transfer Paid (Cash)",
                     .description = "No Description",
                     .amount = (in ? 1 : -1) * (100.0 * (1 + dice.below(50)) + i / 100.0),
                     .cash_balance = 10000,
                     .settlement_date = settled});
      continue;
    }
    // The draw gives 0 to size - 2 and the 1 skips the money-market position: with 12 symbols,
    // index 1 to 11. At least two symbols are needed, as below(0) would divide by zero.
    const std::string& symbol = symbols[1 + dice.below(static_cast<int>(symbols.size()) - 1)];
    const bool sale = dice.below(3) == 0;
    const double price = dice.dollars(5, 500);
    // Sales carry a negative quantity, which turns the amount positive: ten shares at 50 dollars
    // are -500 when bought and +500 when sold. The trades are drawn without regard to the
    // quantities in the positions files.
    const double quantity = (sale ? -1 : 1) * (1 + dice.below(60));
    out.push_back({.run_date = day,
                   .action = fmt::format("YOU {} {} (Cash)", sale ? "SOLD" : "BOUGHT", symbol),
                   .symbol = symbol,
                   .description = symbol + " COMMON STOCK",
                   .price = price,
                   .quantity = quantity,
                   .amount = -price * quantity,
                   .settlement_date = settled});
  }
  return out;
}

void import_positions(CommandCaller& caller, const fs::path& dir,
                      const std::vector<std::string>& symbols, const PortfolioShape& shape,
                      text::Date last_day) {
  // Runs from the oldest month to the newest, one import per file: with 120 months, `back` 119
  // gives month 0 and `back` 0 gives month 119. read_calls counts on this order when it asks for
  // snapshot 1 as the old one and snapshot `months` as the new one.
  for (int back = shape.months - 1; back >= 0; --back) {
    const text::Date day = month_end(last_day, back);
    const fs::path file = write_positions_file(
        dir, day, positions_rows(symbols, shape.accounts, shape.months - 1 - back), noon_utc(day));
    caller.call("import_fidelity_csvs", {{"csvPaths", {file.string()}}});
  }
}

void import_history(CommandCaller& caller, const fs::path& dir, const PortfolioShape& shape,
                    text::Date last_day) {
  Json paths = Json::array();
  for (const fs::path& file : write_history_files(dir, shape, last_day))
    paths.push_back(file.string());
  caller.call("import_transaction_csvs", {{"csvPaths", paths}});
}

void add_manual_flows(CommandCaller& caller, const PortfolioShape& shape, text::Date last_day) {
  for (int i = 0; i < shape.manual_flows; ++i) {
    // Flows lie 29 days apart, going back from the last day: 3, 32, 61 days and so on. Every
    // fourth is a withdrawal; its amount stays positive, as the flow type tells the direction.
    const text::Date day = text::add_days(last_day, -(i * 29 + 3));
    caller.call("add_manual_cash_flow", {{"effectiveDate", text::format_date(day)},
                                         {"amount", 1500.0 + 10 * i},
                                         {"flowType", i % 4 == 3 ? "withdrawal" : "deposit"},
                                         {"description", fmt::format("Transfer {}", i + 1)}});
  }
}

// Sleeves share out four of every five symbols; every symbol gets a category.
void arrange(CommandCaller& caller, const std::vector<std::string>& symbols,
             const PortfolioShape& shape) {
  for (int s = 0; s < shape.sleeves; ++s) {
    // read_calls builds the same zero-padded ids, so both formats must change together.
    caller.call("create_sleeve", {{"sleeveId", fmt::format("sleeve-{:02}", s + 1)},
                                  {"name", fmt::format("Sleeve {}", s + 1)},
                                  {"role", s % 2 == 0 ? "core" : "satellite"},
                                  {"notesMarkdown", nullptr}});
  }
  constexpr const char* kCategories[] = {"Growth", "Income", "Bonds", "International"};
  for (const char* category : kCategories) caller.call("create_category", {{"name", category}});
  for (std::size_t i = 1; i < symbols.size(); ++i) {
    caller.call("update_symbol_category",
                {{"symbol", symbols[i]}, {"newCategory", kCategories[i % std::size(kCategories)]}});
    // Symbols 5, 10, 15 and so on stay outside these sleeves. The others go round: with three
    // sleeves, symbol 1 joins sleeve-02, symbol 2 sleeve-03 and symbol 3 sleeve-01. The shape
    // needs at least one sleeve, or the remainder divides by zero.
    if (i % 5 != 0) {
      caller.call("add_symbol_to_sleeve",
                  {{"sleeveId", fmt::format("sleeve-{:02}", i % shape.sleeves + 1)},
                   {"symbol", symbols[i]}});
    }
  }
  for (int a = 0; a < shape.accounts; ++a) {
    caller.call(
        "set_account_alias",
        {{"input", {{"account_id", portfolio_account_id(a)}, {"display_name", account_name(a)}}}});
  }
  caller.call("add_cashlike_inclusion", {{"symbol", symbols[1]}});
}

void decide_a_few(CommandCaller& caller) {
  // Read once, before the first decision, so the indexes below keep pointing into the same list.
  const Json proposals = Json::parse(caller.call("propose_allocation_decisions", Json::object()));
  // Every third of the first proposals, so that no two share a sale.
  for (std::size_t i = 0; i < 8 && i * 3 < proposals.size(); ++i) {
    // Confirms and dismisses in turn, up to eight in all. With 20 proposals, numbers 0, 6, 12 and
    // 18 are confirmed and 3, 9 and 15 dismissed.
    const bool confirm = i % 2 == 0;
    caller.call(confirm ? "confirm_allocation_decision" : "dismiss_proposal",
                {{"input", decision_input(proposals[i * 3], confirm)}});
  }
}

}  // namespace

text::Date month_end(text::Date last_day, int months_back) {
  // Counting in whole months crosses year ends and never meets a day the month lacks: one month
  // back from 31 March is the last day of February. Zero months back gives the last day itself,
  // even in mid-month.
  const auto month =
      std::chrono::year_month(last_day.year(), last_day.month()) - std::chrono::months(months_back);
  const text::Date end{month / std::chrono::last};
  return months_back == 0 ? last_day : end;
}

// The decision input the inbox sends for a proposal: every leg to confirm,
// only the sale legs to dismiss.
nlohmann::ordered_json decision_input(const nlohmann::ordered_json& proposal, bool confirm) {
  Json legs = Json::array();
  for (const Json& leg : proposal["legs"]) {
    // Any action other than a sale counts as a destination.
    const bool sale = leg["action_type"] == "SELL";
    if (!confirm && !sale) continue;
    legs.push_back({{"transaction_id", leg["transaction_id"]},
                    {"role", sale ? "source" : "destination"},
                    {"amount_attributed", leg["amount_attributed"]}});
  }
  return {{"account_id", proposal["account_id"]},
          {"name", confirm ? "Confirmed in the generator" : "Dismissed in the generator"},
          {"notes", nullptr},
          {"idle_start", proposal["idle_start"]},
          {"idle_end", proposal["idle_end"]},
          {"confidence_score", proposal["confidence_score"]},
          {"confidence_factors_json", proposal["confidence_factors"].dump()},
          {"legs", legs},
          {"destination_type", proposal["destination_type"]}};
}

// The money-market position first, then three-letter tickers in a scrambled order.
std::vector<std::string> portfolio_symbols(const PortfolioShape& shape) {
  std::vector<std::string> out{kCash};
  for (int i = 1; i < shape.symbols; ++i) {
    // 7919 shares no factor with the 17576 possible tickers, so none repeats before that many
    // symbols. Symbol 1 has code 8919, which splits into 13, 5 and 1: "NFB".
    const int code = (i * 7919 + 1000) % (26 * 26 * 26);
    out.push_back({static_cast<char>('A' + code / 676), static_cast<char>('A' + code / 26 % 26),
                   static_cast<char>('A' + code % 26)});
  }
  return out;
}

std::string portfolio_account_id(int account) {
  return fmt::format("Z{:08}", 31415926 + account * 1111);
}

std::vector<fs::path> write_history_files(const fs::path& dir, const PortfolioShape& shape,
                                          text::Date last_day) {
  const std::vector<std::string> symbols = portfolio_symbols(shape);
  std::vector<fs::path> out;
  for (int a = 0; a < shape.accounts; ++a) {
    // The first account takes the remainder: 50000 rows over three accounts give 16668, 16666 and
    // 16666.
    const int rows =
        shape.history_rows / shape.accounts + (a == 0 ? shape.history_rows % shape.accounts : 0);
    out.push_back(write_history_file(dir, portfolio_account_id(a),
                                     history_rows(symbols, a, rows, shape.months, last_day)));
  }
  return out;
}

std::chrono::system_clock::time_point noon_utc(text::Date day) {
  return std::chrono::sys_days(day) + std::chrono::hours(12);
}

fs::path prepare_resources(const fs::path& data_dir) {
  const fs::path dir = data_dir / "program";
  const fs::path demo = dir / "resources" / "demo.db";
  // A demo database that is already there is used as it stands; no migrations are run on it here.
  if (!fs::exists(demo)) {
    fs::create_directories(demo.parent_path());
    migrated_database(demo);
  }
  return dir;
}

host::AppContext start_program(const fs::path& data_dir, text::Date today) {
  // The clock holds a fixed moment, so time stands still for the program however long the run
  // takes. The market address is on this machine, which keeps price requests away from a real
  // service.
  host::AppContext app{.conn_mgr = nullptr,
                       .data_dir = data_dir,
                       .resource_dir = data_dir / "program",
                       .market_base_url = "http://127.0.0.1:9",
                       .clock = [now = noon_utc(today)] { return now; }};
  prepare_resources(data_dir);
  host::setup_app(app);
  return app;
}

void generate_portfolio(const fs::path& out, const PortfolioShape& shape, text::Date last_day) {
  // Lies beside `out`, so the rename at the end stays within one folder's file system.
  const fs::path work = fs::path(out).concat(".work");
  // Clears what an interrupted run left; otherwise start_program would go on with its half-filled
  // database.
  fs::remove_all(work);
  fs::create_directories(work / "files");
  {
    // The inner block ends the program before the rename, which moves the database file alone,
    // without the side files SQLite may keep next to it while it is in use.
    host::AppContext app = start_program(work, last_day);
    CommandCaller caller(app);
    const std::vector<std::string> symbols = portfolio_symbols(shape);
    import_positions(caller, work / "files", symbols, shape, last_day);
    import_history(caller, work / "files", shape, last_day);
    add_manual_flows(caller, shape, last_day);
    arrange(caller, symbols, shape);
    decide_a_few(caller);
  }
  // The old file goes only now, so a run that fails in a command leaves it untouched.
  fs::remove(out);
  fs::rename(host::database_path(work), out);
  fs::remove_all(work);
}

}  // namespace zarn::testing
