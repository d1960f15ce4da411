/*
 * Checks how closing prices are fetched from a chart service and stored, for one named symbol and
 * for the symbols sold in confirmed decisions. Some tests call the functions directly with a fixed
 * day and an in-process fetch callback; others go through named commands to a fake HTTP service
 * and so depend on the real UTC date. Each test builds its own databases, seeds trades and
 * decisions, runs a fetch or refresh, then reads the price tables back to see what was kept. The
 * last tests cover concurrency, the overall deadline and the refusal of implausible answers.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <regex>
#include <thread>

#include "body_answer.hpp"
#include "decisions_test_support.hpp"
#include "error_of.hpp"
#include "zarn/host/commands/allocation_decisions/ledger.hpp"
#include "zarn/host/commands/allocation_decisions/prices.hpp"
#include "zarn/host/commands/chart_client.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::host::AppError;
using zarn::host::DataSource;
using zarn::host::dispatch::Json;
using zarn::testing::DecisionDatabases;
using zarn::testing::error_of;
using zarn::text::Date;

namespace {

// Stands in for today wherever the functions are called directly, which keeps the requested window
// fixed: seven days back from 30 June gives 23 June.
constexpr Date kPricesDay{std::chrono::year(2024), std::chrono::month(6), std::chrono::day(30)};

// Days 23 to 30 fall inside the window that kPricesDay produces.
Date day(unsigned d) {
  return Date{std::chrono::year(2024), std::chrono::month(6), std::chrono::day(d)};
}

// A chart service answering from a table and recording every request.
struct FakeChart {
  // A symbol with no entry here gets an empty answer, which is a different failure from one listed
  // in failures.
  std::map<std::string, std::vector<ChartClose>> closes;
  // Maps a symbol to the text of the error thrown for it. This is looked up before closes, so a
  // symbol in both maps fails.
  std::map<std::string, std::string> failures;
  // Holds "symbol start end" for each request in the order they arrived, including those that then
  // fail. A concurrent refresh makes that order unpredictable.
  std::vector<std::string> requests;

  ChartFetch fetch() {
    // The callback captures this object by pointer, so the FakeChart must outlive every use of it.
    // The time allowance is ignored because the answer is immediate.
    return [this](const std::string& symbol, Date start, Date end, std::chrono::milliseconds) {
      // A refresh asks several symbols at once, from threads of its own.
      static std::mutex asking;
      // Held until the return, because the lookup in closes can write too: operator[] inserts an
      // empty entry for an unknown symbol.
      const std::lock_guard lock(asking);
      requests.push_back(symbol + " " + zarn::text::format_date(start) + " " +
                         zarn::text::format_date(end));
      if (const auto it = failures.find(symbol); it != failures.end()) {
        throw AppError::message(it->second);
      }
      return closes[symbol];
    };
  }
};

// Adds price readers and decision shortcuts to the shared databases. stored() and market() read
// the two places a price can land, so a test can tell which of them a command touched.
struct PriceDatabases : DecisionDatabases {
  // Sorted by symbol and date, so comparisons do not depend on the order in which concurrent
  // requests finished.
  std::vector<std::tuple<std::string, std::string, double>> stored() {
    return on_user([](Connection& conn) {
      return conn.query_all<std::tuple<std::string, std::string, double>>(
          "SELECT symbol, as_of_date, price FROM counterfactual_prices ORDER BY symbol, as_of_date",
          {}, [](const zarn::db::Row& r) {
            return std::tuple{r.get_text(0), r.get_text(1), r.get_double(2)};
          });
    });
  }

  // The optional is for a NULL current_price in the symbol's row.
  std::optional<double> market(std::string_view symbol) {
    return on_user([&](Connection& conn) {
      return conn.query_row<std::optional<double>>(
          "SELECT current_price FROM market_data WHERE symbol = ?1", {symbol},
          [](const zarn::db::Row& r) { return r.get_opt_double(0); });
    });
  }

  // The symbol's last good price, as a refresh leaves it.
  void symbol_price(std::string_view symbol, double price) {
    market_price(symbol, price);
    stored_close(symbol, "2024-06-28", price);
  }

  // Records one decision whose legs are all sales in the source role. Any status other than
  // "confirmed" takes the dismissal path, so a misspelt status would dismiss without complaint.
  void decide(std::string_view status, std::vector<std::int64_t> sells) {
    ConfirmDecisionInput in;
    in.account_id = "Z1234";
    for (const std::int64_t id : sells) in.legs.push_back({id, "source", 1});
    if (status == "confirmed") {
      confirm_allocation_decision(mgr, in, std::nullopt);
    } else {
      dismiss_proposal(mgr, in, std::nullopt);
    }
  }
};

using Stored = std::vector<std::tuple<std::string, std::string, double>>;

// Midnight UTC of the day in Unix seconds, as text for URLs and chart bodies. For 2024-06-28 that
// is 19902 days times 86400, or 1719532800.
std::string unix_day(Date d) {
  return std::to_string(std::chrono::sys_days(d).time_since_epoch().count() * 86400);
}

// Chart timestamps an hour into each of these days before `today`.
std::string days_before(Date today, std::initializer_list<int> days) {
  std::string out;
  for (const int d : days) {
    // The extra 3600 seconds put each timestamp inside its day instead of on the midnight
    // boundary. Entries keep the order given, so {3, 2, 1} yields ascending times.
    out += (out.empty() ? "" : ",") +
           std::to_string(std::stoll(unix_day(zarn::text::add_days(today, -d))) + 3600);
  }
  return out;
}

// Twelve symbols sold in one confirmed decision, S00 to S11.
std::vector<std::string> twelve_sold(PriceDatabases& db) {
  std::vector<std::string> symbols;
  std::vector<std::int64_t> sells;
  for (int i = 0; i < 12; ++i) {
    // The zero padding makes text order equal creation order (S02 before S10), which lets tests
    // compare this list directly with a refresh's sorted result.
    symbols.push_back(fmt::format("S{:02}", i));
    sells.push_back(db.trade("2024-03-01", symbols.back(), "SELL", 1, 10));
  }
  db.decide("confirmed", sells);
  return symbols;
}

}  // namespace

TEST(DecisionPrices, FetchCurrentPrice) {
  PriceDatabases db;
  // Differs from every fetched close, so the later check can show that a single fetch left market
  // data alone.
  db.market_price("SPY", 490);
  FakeChart chart;
  // Two closes in the window: the later one, 501.25 on the 28th, is the one reported and stored.
  chart.closes["SPY"] = {{day(27), 500.5}, {day(28), 501.25}};

  const FetchedPrice price =
      fetch_current_price(db.mgr, " spy ", std::nullopt, kPricesDay, chart.fetch());
  EXPECT_EQ(zarn::host::json::text(price),
            R"({"symbol":"SPY","as_of_date":"2024-06-28","price":501.25})");
  EXPECT_EQ(chart.requests, std::vector<std::string>{"SPY 2024-06-23 2024-06-30"});
  // A second fetch for the same symbol and date replaces 501.25 with 502, leaving one row and not
  // two.
  chart.closes["SPY"] = {{day(28), 502}};
  fetch_current_price(db.mgr, "SPY", std::nullopt, kPricesDay, chart.fetch());
  EXPECT_EQ(db.stored(), (Stored{{"SPY", "2024-06-28", 502}}));
  EXPECT_EQ(db.market("SPY"), 490);  // market data is the refresh's business

  chart.failures["BAD"] = "Yahoo Finance returned no result";
  // Returns the error's text, so each refusal below can be compared as a string.
  const auto fetch = [&](std::string_view symbol, std::optional<DataSource> source) {
    return error_of(
        [&] { fetch_current_price(db.mgr, symbol, source, kPricesDay, chart.fetch()); });
  };
  chart.requests.clear();
  // A blank symbol is refused before the service is asked, hence the cleared request list staying
  // empty.
  EXPECT_EQ(fetch("  ", std::nullopt), "symbol required");
  EXPECT_TRUE(chart.requests.empty());
  // The chart has no entry for this symbol, so it answers with an empty list. The message shows
  // the upper-cased form.
  EXPECT_EQ(fetch("none", std::nullopt), "No prices returned for NONE");
  EXPECT_EQ(fetch("BAD", std::nullopt), "Yahoo Finance returned no result");
  chart.closes["QQQ"] = {{day(29), 400}};
  EXPECT_EQ(fetch("QQQ", DataSource::Demo), "demo portfolio is read-only");
  // The request was recorded, so the demo refusal comes when the price is to be stored and not
  // before the fetch.
  EXPECT_EQ(chart.requests.back(), "QQQ 2024-06-23 2024-06-30");
  // Still the single SPY row: none of the failed fetches stored anything.
  EXPECT_EQ(db.stored().size(), 1u);
}

TEST(DecisionPrices, RefreshConfirmedSourceSymbols) {
  PriceDatabases db;
  FakeChart chart;
  auto empty = zarn::testing::tree(
      refresh_decision_source_prices(db.mgr, std::nullopt, kPricesDay, chart.fetch()));
  // The completion time changes on each run, so it is dropped before the exact comparison.
  empty.erase("completed_at");
  EXPECT_EQ(empty.dump(), R"({"symbols_attempted":[],"symbols_succeeded":[],"symbols_failed":[]})");
  EXPECT_TRUE(chart.requests.empty());

  // Sales are entered out of alphabetical order, and AAA is sold in two decisions, so the expected
  // list below proves both the sorting and the removal of duplicates.
  const std::int64_t ccc = db.trade("2024-03-01", "CCC", "SELL", 1, 10);
  const std::int64_t aaa = db.trade("2024-03-01", "AAA", "SELL", 1, 10);
  const std::int64_t bbb = db.trade("2024-03-01", "BBB", "SELL", 1, 10);
  const std::int64_t eee = db.trade("2024-03-01", "EEE", "SELL", 1, 10);
  const std::int64_t aaa2 = db.trade("2024-03-02", "AAA", "SELL", 1, 10);
  db.decide("confirmed", {ccc, aaa});
  db.decide("confirmed", {bbb, aaa2, eee});
  // DDD is sold only in a dismissed decision and must not appear among the attempted symbols.
  db.decide("dismissed", {db.trade("2024-03-01", "DDD", "SELL", 1, 10)});
  db.market_price("CCC", 1);
  // EEE is in neither map, so it gets an empty answer and fails with a text of its own. CCC has
  // two closes, of which the later, 33, must win.
  chart.closes = {{"AAA", {{day(27), 11}}}, {"CCC", {{day(26), 30}, {day(28), 33}}}};
  chart.failures["BBB"] = "Yahoo Finance returned no timestamps";

  const PriceRefreshResult r =
      refresh_decision_source_prices(db.mgr, std::nullopt, kPricesDay, chart.fetch());
  // One symbol's failure does not stop the others: BBB and EEE fail while AAA and CCC are still
  // stored.
  EXPECT_EQ(r.symbols_attempted, (std::vector<std::string>{"AAA", "BBB", "CCC", "EEE"}));
  EXPECT_EQ(r.symbols_succeeded, (std::vector<std::string>{"AAA", "CCC"}));
  EXPECT_EQ(r.symbols_failed,
            (std::vector<std::pair<std::string, std::string>>{
                {"BBB", "Yahoo Finance returned no timestamps"}, {"EEE", "no prices returned"}}));
  EXPECT_TRUE(std::regex_match(r.completed_at,
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)")))
      << r.completed_at;
  EXPECT_EQ(db.stored(), (Stored{{"AAA", "2024-06-27", 11}, {"CCC", "2024-06-28", 33}}));
  // Unlike a single fetch, a refresh also updates market data, here from 1 to 33.
  EXPECT_EQ(db.market("CCC"), 33);
  // Each failure is serialised as a two-element array of symbol and reason, not as an object.
  EXPECT_EQ(zarn::testing::tree(r)["symbols_failed"][0].dump(),
            R"(["BBB","Yahoo Finance returned no timestamps"])");
}

TEST(DecisionPrices, RefreshOnDemoListsEveryStoreAsRefused) {
  PriceDatabases db;
  {
    // Writes the demo rows directly, since the commands refuse to change the demo portfolio. The
    // enclosing block closes this connection before the refresh runs.
    Connection demo = zarn::host::open_write_connection(db.demo);
    demo.execute_batch(
        "INSERT INTO transactions (id, order_date, settlement_date, symbol, quantity, price, "
        "action_type, amount, account_id) VALUES (1, '2024-03-01', '2024-03-01', 'VTI', -1, 10, "
        "'SELL', 10, 'D0001');"
        "INSERT INTO allocation_decisions (id, account_id, status) VALUES (1, 'D0001', "
        "'confirmed');"
        "INSERT INTO allocation_decision_legs (decision_id, transaction_id, role, "
        "amount_attributed) VALUES (1, 1, 'source', 10);");
  }
  FakeChart chart;
  chart.closes["VTI"] = {{day(28), 250}};
  const PriceRefreshResult r =
      refresh_decision_source_prices(db.mgr, DataSource::Demo, kPricesDay, chart.fetch());
  // The price is fetched first and refused at the store, so there is one request and one failure.
  EXPECT_EQ(chart.requests.size(), 1u);
  EXPECT_TRUE(r.symbols_succeeded.empty());
  EXPECT_EQ(
      r.symbols_failed,
      (std::vector<std::pair<std::string, std::string>>{{"VTI", "demo portfolio is read-only"}}));
  // Reads the user database, showing that a demo refresh does not spill its price there.
  EXPECT_TRUE(db.stored().empty());
}

TEST(DecisionPrices, CommandsAgainstChartService) {
  PriceDatabases db;
  // The commands take no day argument, so the expected dates are worked out from the real UTC
  // date.
  const Date today = zarn::text::today_utc();
  // The newest of the three days has a null close, so it is passed over and the price is 500.5,
  // dated two days ago.
  zarn::testing::FakeChartService service(
      {.body = zarn::testing::chart_body(days_before(today, {3, 2, 1}), "500,500.5,null")});
  EXPECT_EQ(db.call("fetch_current_price", {{"symbol", " spy "}}, service.base_url()).dump(),
            R"({"symbol":"SPY","as_of_date":")" +
                zarn::text::format_date(zarn::text::add_days(today, -2)) + R"(","price":500.5})");
  // A week up to the end of today's UTC date.
  ASSERT_EQ(service.seen().size(), 1u);
  // The end is the midnight that begins tomorrow, so that today's own close falls inside the
  // range.
  EXPECT_EQ(service.seen()[0].target, "/v8/finance/chart/SPY?interval=1d&period1=" +
                                          unix_day(zarn::text::add_days(today, -7)) +
                                          "&period2=" + unix_day(zarn::text::add_days(today, 1)));

  db.decide("confirmed", {db.trade("2024-03-01", "SPY", "SELL", 1, 10)});
  // The price stored above must survive this failing reply, as the last check confirms.
  service.set_reply({.status = 500, .body = "upstream down"});
  const auto refreshed = db.call("refresh_decision_source_prices", {}, service.base_url());
  EXPECT_EQ(refreshed["symbols_attempted"], Json::array({"SPY"}));
  ASSERT_EQ(refreshed["symbols_failed"].size(), 1u);
  EXPECT_EQ(refreshed["symbols_failed"][0][1], "Yahoo Finance request failed: HTTP 500");
  EXPECT_EQ(db.stored(),
            (Stored{{"SPY", zarn::text::format_date(zarn::text::add_days(today, -2)), 500.5}}));
}

TEST(DecisionPrices, LedgerSaysWhenItsPricesWereFetched) {
  PriceDatabases db;
  db.decide("confirmed", {db.trade("2024-03-01", "SPY", "SELL", 1, 10)});
  // Runs the ledger command anew on each call, so the row reflects what is stored at that moment.
  const auto source_row = [&] { return db.call("get_counterfactuals", {})[0]["sources"][0]; };
  // With no price fetched yet the time is null, not an empty string or a missing price's date.
  EXPECT_TRUE(source_row()["price_fetched_at"].is_null());

  zarn::testing::FakeChartService service(
      {.body = zarn::testing::chart_body(days_before(zarn::text::today_utc(), {0}), "500.5")});
  db.call("fetch_current_price", {{"symbol", "SPY"}}, service.base_url());
  const Json row = source_row();
  EXPECT_EQ(row["current_price"], 500.5);
  ASSERT_TRUE(row["price_fetched_at"].is_string()) << row;
  const std::string at = row["price_fetched_at"];
  // Whole seconds only, unlike the refresh's completed_at, whose pattern allows a fraction.
  ASSERT_TRUE(std::regex_match(at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)"))) << at;
  // Just now, in UTC.
  std::tm parts{};
  // The format stops before the offset, which the pattern above has already fixed at +00:00.
  // strptime returns null only when the text does not match.
  ASSERT_NE(strptime(at.c_str(), "%Y-%m-%dT%H:%M:%S", &parts), nullptr);
  // timegm reads the fields as UTC; mktime would apply the machine's local zone and shift the
  // result.
  const auto fetched = std::chrono::system_clock::from_time_t(timegm(&parts));
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - fetched), std::chrono::minutes(5));
}

TEST(DecisionPrices, RefreshAsksAFewAtATimeAndTellsItsProgress) {
  PriceDatabases db;
  const std::vector<std::string> symbols = twelve_sold(db);
  EXPECT_EQ(db.call("get_price_refresh_progress", {}).dump(),
            R"({"running":false,"done":0,"total":0})");

  // Every request waits at a gate until the test opens it.
  std::mutex m;
  // Signals both ways: a request announces its arrival to the test, and the test announces the
  // open gate to the requests. That is why notify_all is used.
  std::condition_variable changed;
  int in_flight = 0;
  // The highest number of requests seen waiting or running together.
  int most = 0;
  bool open = false;
  std::vector<std::chrono::milliseconds> given;
  // The counters, the gate and the given list are touched under m while the refresh runs, as the
  // requests come from several threads.
  const ChartFetch fetch = [&](const std::string&, Date, Date, std::chrono::milliseconds left) {
    std::unique_lock lock(m);
    given.push_back(left);
    most = std::max(most, ++in_flight);
    changed.notify_all();
    // Waiting releases m, which lets further requests enter and be counted. Holding it would stop
    // in_flight at 1.
    changed.wait(lock, [&] { return open; });
    --in_flight;
    return std::vector<ChartClose>{{day(28), 20}};
  };
  zarn::host::RefreshProgressBoard board;
  PriceRefreshResult result;
  // Needs its own thread, because the refresh cannot finish until the gate below opens. Being
  // declared after everything it captures, it is also joined before those are destroyed.
  std::jthread refresh([&] {
    result = refresh_decision_source_prices(db.mgr, std::nullopt, kPricesDay, fetch, {}, &board);
  });
  {
    std::unique_lock lock(m);
    // Four requests are now held at the gate, so none can have finished: the board must show 0 of
    // 12 done.
    changed.wait(lock, [&] { return in_flight == 4; });
    const zarn::host::RefreshProgress now = board.read();
    EXPECT_TRUE(now.running);
    EXPECT_EQ(now.done, 0);
    EXPECT_EQ(now.total, 12);
    // The gate stays open, so the remaining eight requests pass without waiting.
    open = true;
    changed.notify_all();
  }
  // After the join no other thread is left, so result, most and given can be read without the
  // lock.
  refresh.join();
  // Exactly four: the wait above proves the limit is reached, and this proves it is never
  // exceeded.
  EXPECT_EQ(most, 4);
  const zarn::host::RefreshProgress end = board.read();
  EXPECT_FALSE(end.running);
  EXPECT_EQ(end.done, 12);
  EXPECT_EQ(result.symbols_succeeded, symbols);
  EXPECT_TRUE(result.symbols_failed.empty());
  ASSERT_EQ(given.size(), 12u);
  // Each request is offered some time, at most the limit for a single request.
  for (const auto left : given) EXPECT_LE(left, kPriceRequestTime);
}

TEST(DecisionPrices, AStalledServiceEndsTheWholeRefreshAtItsDeadline) {
  PriceDatabases db;
  const std::vector<std::string> symbols = twelve_sold(db);
  zarn::testing::FakeChartService service({.body = "", .delay = {}, .stall = true});
  // Uses the time left as both the connection and the total timeout, so a stalled request cannot
  // run far past the refresh's deadline.
  const ChartFetch fetch = [&](const std::string& symbol, Date start, Date end,
                               std::chrono::milliseconds left) {
    return fetch_chart_closes(service.base_url(), symbol, start, end,
                              {.connect_timeout = left, .total_timeout = left});
  };
  const auto began = std::chrono::steady_clock::now();
  const PriceRefreshResult r = refresh_decision_source_prices(
      db.mgr, std::nullopt, kPricesDay, fetch, {.deadline = std::chrono::milliseconds(400)});
  // Ends near its deadline, not after twelve requests' time each.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
  // Four requests run at once and none is answered, so the deadline passes before a fifth can be
  // sent.
  EXPECT_EQ(service.seen().size(), 4u);
  EXPECT_TRUE(r.symbols_succeeded.empty());
  ASSERT_EQ(r.symbols_failed.size(), 12u);
  // Failures keep symbol order. S00 to S03 were sent and went unanswered, while S04 to S11 were
  // never sent, and the two texts tell these apart.
  for (std::size_t i = 0; i < 12; ++i) {
    const auto& [symbol, text] = r.symbols_failed[i];
    EXPECT_EQ(symbol, symbols[i]);
    const std::string expected =
        i < 4 ? "Yahoo Finance request failed: the service took the request but did not answer"
              : "Yahoo Finance request not sent: the refresh reached its deadline";
    EXPECT_TRUE(text.starts_with(expected)) << symbol << ": " << text;
  }
}

// Whatever is wrong with an answer, the symbol keeps the price it had, and
// the failure names what was refused.
TEST(DecisionPrices, ARefusedAnswerKeepsTheLastGoodPrice) {
  PriceDatabases db;
  db.decide("confirmed", {db.trade("2024-03-01", "SPY", "SELL", 1, 10)});
  db.symbol_price("SPY", 500);
  const Date today = zarn::text::today_utc();
  const std::string yesterday = days_before(today, {1});
  // The rows cover closes that are absurdly large, not valid JSON numbers, far from the stored 500
  // (30000 is 60 times it, 9 about a 55th), dated outside the window, or null. In the row
  // "501,30000" the first close is plausible, and the second is refused for its distance from the
  // answer's own earlier close.
  const struct {
    std::string body;
    std::string refusal;  // a part of the failure's text
  } cases[] = {
      {zarn::testing::chart_body(yesterday, "5000000000"), "the answer was malformed: a close of"},
      {zarn::testing::chart_body(yesterday, "1e308"), "the answer was malformed: a close of"},
      {zarn::testing::chart_body(yesterday, "NaN"), "the answer was malformed"},
      {zarn::testing::chart_body(yesterday, "Infinity"), "the answer was malformed"},
      {zarn::testing::chart_body(yesterday, "30000"), "far from its last good price of 500"},
      {zarn::testing::chart_body(yesterday, "9"), "far from its last good price of 500"},
      {zarn::testing::chart_body("631238400", "501"), "dated 1990-01-02, outside the days asked"},
      {zarn::testing::chart_body("1893542400", "501"), "dated 2030-01-02, outside the days asked"},
      {zarn::testing::chart_body(days_before(today, {2, 1}), "501,30000"), "far from its close"},
      {zarn::testing::chart_body(days_before(today, {2, 1}), "null,null"), "no prices returned"},
  };
  // Taken once before the loop, so a price let through by any case shows up in that case and the
  // ones after it.
  const Stored kept = db.stored();
  zarn::testing::FakeChartService service({});
  for (const auto& c : cases) {
    service.set_reply({.body = c.body});
    const Json refreshed = db.call("refresh_decision_source_prices", {}, service.base_url());
    ASSERT_EQ(refreshed["symbols_failed"].size(), 1u) << c.body;
    const std::string text = refreshed["symbols_failed"][0][1];
    EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
    // The single-symbol command must refuse the same answer for the same reason. Only the empty
    // answer is worded differently, starting with a capital.
    EXPECT_NE(error_of([&] {
                db.call("fetch_current_price", {{"symbol", "SPY"}}, service.base_url());
              }).find(c.refusal == "no prices returned" ? "No prices returned" : c.refusal),
              std::string::npos)
        << c.body;
    // Both the dated price and market data must be untouched, since a successful refresh writes
    // both.
    EXPECT_EQ(db.stored(), kept) << c.body;
    EXPECT_EQ(db.market("SPY"), 500) << c.body;
  }
  // A plausible close is believed.
  service.set_reply({.body = zarn::testing::chart_body(yesterday, "520")});
  EXPECT_EQ(db.call("refresh_decision_source_prices", {}, service.base_url())["symbols_succeeded"],
            Json::array({"SPY"}));
  EXPECT_EQ(db.market("SPY"), 520);
}
