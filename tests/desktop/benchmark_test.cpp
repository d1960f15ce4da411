/*
 * Runs the S&P 500 benchmark commands against temporary databases and a fake chart server, so
 * request, stored rows and messages can be checked exactly. A fetch takes its date range from the
 * portfolio snapshots, asks the server for closes and stores them; the tests read them back as
 * JSON text. Steps within a test build on each other: rows and snapshots added earlier stay, and
 * set_reply must come before the fetch it is meant for.
 */
#include "zarn/host/commands/benchmark.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "error_of.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using zarn::testing::chart_body;
using zarn::testing::error_of;
using zarn::testing::FakeChartService;

namespace {

constexpr std::int64_t kJan2 = 1704153600;  // 2024-01-02 00:00:00 UTC
constexpr std::int64_t kDay = 86400;

// Dates go in as given, unparsed and in the caller's order, which lets tests plant malformed or
// unsorted ones. The other columns are mere filler.
void add_snapshots(zarn::db::Connection& conn, std::initializer_list<std::string_view> dates) {
  for (const std::string_view d : dates) {
    conn.execute(
        "INSERT INTO portfolio_snapshots (snapshot_date, total_value, in_market_value, "
        "ballast_value, num_holdings) VALUES (?1, 1, 1, 0, 1)",
        {d});
  }
}

std::string stored(ConnectionManager& mgr, std::optional<DataSource> source = {}) {
  return json::text(get_benchmark_data(mgr, "^GSPC", source));
}

}  // namespace

TEST(Benchmark, FetchStoresTheClosesOfTheSnapshotSpan) {
  zarn::testing::ManagedDatabases dbs;
  // The later date goes in first, so the span must come from the smallest and largest date, not
  // from insertion order.
  dbs.on_user([](zarn::db::Connection& c) { add_snapshots(c, {"2024-01-04", "2024-01-02"}); });
  // Three timestamps but one null close: 3 January gets no row, hence 2 prices stored.
  FakeChartService service(
      {.body = chart_body(fmt::format("{},{},{}", kJan2, kJan2 + kDay, kJan2 + 2 * kDay),
                          "4700,null,4750.5")});

  EXPECT_EQ(fetch_benchmark_data(dbs.mgr, std::nullopt, service.base_url()),
            "Fetched and stored 2 S&P 500 daily prices (2024-01-02 to 2024-01-04).");
  // period2 is 1704153600 + 3 * 86400, midnight after the last snapshot day, so 4 January lies
  // inside the range. The caret of ^GSPC is sent as %5E.
  EXPECT_EQ(service.seen().at(0).target,
            "/v8/finance/chart/%5EGSPC?interval=1d&period1=1704153600&period2=1704412800");
  EXPECT_EQ(stored(dbs.mgr), R"([{"price_date":"2024-01-02","close_price":4700.0},)"
                             R"({"price_date":"2024-01-04","close_price":4750.5}])");

  // A second run overwrites the same dates; a repeated date counts twice.
  service.set_reply(
      {.body = chart_body(fmt::format("{},{},{}", kJan2, kJan2 + 2 * kDay, kJan2 + 2 * kDay + 60),
                          "4701,4751,4752")});
  EXPECT_EQ(fetch_benchmark_data(dbs.mgr, DataSource::Portfolio, service.base_url()),
            "Fetched and stored 3 S&P 500 daily prices (2024-01-02 to 2024-01-04).");
  // The third timestamp is 60 seconds after the second, so both fall on 4 January and the later
  // close, 4752, replaces 4751.
  EXPECT_EQ(stored(dbs.mgr), R"([{"price_date":"2024-01-02","close_price":4701.0},)"
                             R"({"price_date":"2024-01-04","close_price":4752.0}])");
  EXPECT_EQ(json::text(get_benchmark_status(dbs.mgr, "^GSPC", {})),
            R"({"has_data":true,"record_count":2,"earliest_date":"2024-01-02",)"
            R"("latest_date":"2024-01-04"})");
  EXPECT_EQ(json::text(get_benchmark_status(dbs.mgr, "^DJI", {})),
            R"({"has_data":false,"record_count":0,"earliest_date":null,"latest_date":null})");
  // The status and price answers don't carry the index name, so it is read from the table itself.
  EXPECT_EQ(dbs.on_user([](zarn::db::Connection& c) {
    return c.query_row<std::string>("SELECT index_name FROM market_index_history LIMIT 1", {},
                                    [](const zarn::db::Row& r) { return r.get_text(0); });
  }),
            "S&P 500 Index");
}

TEST(Benchmark, FetchFailuresAndTheDemoDatabase) {
  zarn::testing::ManagedDatabases dbs;
  {
    // The block ends this write connection before the fetches below use the demo database.
    zarn::db::Connection demo = open_write_connection(dbs.demo);
    add_snapshots(demo, {"2024-01-02"});
  }
  FakeChartService service({.body = chart_body("", "")});
  const auto fetch = [&](std::optional<DataSource> source) {
    return error_of([&] { fetch_benchmark_data(dbs.mgr, source, service.base_url()); });
  };

  EXPECT_EQ(fetch({}), "No portfolio snapshots found; nothing to fetch.");
  // Without snapshots there is no range to ask for, so no request goes out.
  EXPECT_TRUE(service.seen().empty());
  // No closes: a success, answered before the demo refusal.
  EXPECT_EQ(fetch_benchmark_data(dbs.mgr, DataSource::Demo, service.base_url()),
            "Yahoo Finance returned no data for the requested range.");
  service.set_reply({.body = chart_body(std::to_string(kJan2), "4700")});
  // The refusal comes only once there are closes to store.
  EXPECT_EQ(fetch(DataSource::Demo), "demo portfolio is read-only");
  EXPECT_EQ(stored(dbs.mgr, DataSource::Demo), "[]");
  service.set_reply({.status = 404, .body = R"({"chart":{"result":null,"error":{"code":"x"}}})"});
  EXPECT_EQ(fetch(DataSource::Demo), R"(Yahoo Finance API error: {"code":"x"})");

  // Dates are compared as text: "2024-1-2x" sorts after "2024-01-02" because '1' > '0' at the
  // sixth character, making it the maximum.
  dbs.on_user([](zarn::db::Connection& c) { add_snapshots(c, {"2024-1-2x", "2024-01-02"}); });
  EXPECT_TRUE(fetch({}).starts_with("Bad max snapshot date '2024-1-2x': "));
  // This sorts first and becomes the minimum. The bad maximum is still stored, so the message also
  // shows that the minimum is checked first.
  dbs.on_user([](zarn::db::Connection& c) { add_snapshots(c, {"0000-00-00"}); });
  EXPECT_TRUE(fetch({}).starts_with("Bad min snapshot date '0000-00-00': "));
}

TEST(Benchmark, StoreIsAllOrNothing) {
  zarn::testing::ManagedDatabases dbs;
  const auto d = [](std::string_view s) { return *zarn::text::parse_date(s); };
  // NaN binds as NULL, which the close column refuses.
  const std::vector<ChartClose> closes = {{d("2024-01-02"), 1.0}, {d("2024-01-03"), std::nan("")}};
  EXPECT_TRUE(error_of([&] {
                with_connection(
                    dbs.mgr, DataSource::Portfolio, Access::Write,
                    [&](zarn::db::Connection& c) { return store_benchmark_prices(c, closes); });
              }).starts_with("database error: NOT NULL constraint failed"));
  // The valid first row must be gone too, rolled back with the failing second.
  EXPECT_EQ(stored(dbs.mgr), "[]");
  // The same first row alone is accepted, so the NaN caused the failure above.
  EXPECT_EQ(dbs.on_user([&](zarn::db::Connection& c) {
    return store_benchmark_prices(c, std::span(closes).first(1));
  }),
            1);
  EXPECT_EQ(stored(dbs.mgr), R"([{"price_date":"2024-01-02","close_price":1.0}])");
}
