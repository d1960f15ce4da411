/*
 * Checks how daily close prices are asked for and read, by running fetch_chart_closes over HTTP
 * against a local fake service and parse_chart_closes directly on hand-written bodies. A fetch
 * turns the symbol and dates into a URL, judges the reply's status, decodes the body and holds the
 * closes against what was asked. The fake plays back the reply it was last given and records the
 * requests it gets, so a test sets the reply first, then fetches, then looks at what was seen.
 * Failures arrive as exceptions whose texts are part of what is tested.
 */
#include "zarn/host/commands/chart_client.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_of.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

using namespace zarn::host::commands;
using zarn::testing::chart_body;
using zarn::testing::error_of;
using zarn::testing::FakeChartService;
using namespace std::chrono_literals;

namespace {

// The parsed result is dereferenced directly, so s must be a valid date such as 2024-01-02.
zarn::text::Date date(std::string_view s) {
  return *zarn::text::parse_date(s);
}

// "date=close" pairs, for compact expectations.
std::vector<std::string> pairs(const std::vector<ChartClose>& closes) {
  std::vector<std::string> out;
  for (const ChartClose& c : closes) {
    // std::to_string writes six decimals, so a close of 101.5 on 2 January becomes
    // "2024-01-02=101.500000".
    out.push_back(zarn::text::format_date(c.date) + "=" + std::to_string(c.close));
  }
  return out;
}

// A whole number of days since 1970 (19724 * 86400), so adding n * 86400 lands on the midnight n
// days later.
constexpr std::int64_t kJan2 = 1704153600;  // 2024-01-02 00:00:00 UTC

}  // namespace

TEST(ChartClient, FetchesDailyClosesSkippingNullsWithTheServiceHeaders) {
  // The timestamps are 2, 3 and 4 January and the null belongs to the 3rd: that day must vanish
  // without moving 99 off the 4th.
  FakeChartService service(
      {.body = chart_body(fmt::format("{},{},{}", kJan2, kJan2 + 86400, kJan2 + 2 * 86400),
                          "101.5,null,99")});
  const auto closes =
      fetch_chart_closes(service.base_url(), "^GSPC", date("2024-01-02"), date("2024-01-05"));
  EXPECT_EQ(pairs(closes),
            (std::vector<std::string>{"2024-01-02=101.500000", "2024-01-04=99.000000"}));
  const auto seen = service.seen();
  // Asserted rather than expected, because seen[0] below needs an element; exactly one also rules
  // out a repeated request.
  ASSERT_EQ(seen.size(), 1u);
  // period2 is the midnight after the last day asked for, which keeps that day inside the window:
  // 2024-01-05 gives 1704499200, four days after kJan2.
  EXPECT_EQ(seen[0].target,
            "/v8/finance/chart/%5EGSPC?interval=1d&period1=1704153600&period2=1704499200");
  EXPECT_EQ(seen[0].user_agent, "ZARN Finance/1.0");
  EXPECT_EQ(seen[0].accept, "application/json");
}

TEST(ChartClient, SymbolIsOnePathSegmentAndOneDayWindowSpansOneDay) {
  // Empty lists are a valid answer without closes, unlike a null timestamp list, which
  // AnswerDecoding expects to be an error.
  FakeChartService service({.body = chart_body("", "")});
  // Characters that would start a new segment, a query or a fragment are percent-encoded, so a
  // symbol cannot change the rest of the URL. A symbol that is exactly "." or ".." is encoded too,
  // since URL resolution removes such segments; "..." and ".A" are ordinary names and stay as they
  // are.
  for (const auto& [symbol, segment] :
       std::vector<std::pair<std::string, std::string>>{{"BRK.B", "BRK.B"},
                                                        {"A/B?c=1#x", "A%2FB%3Fc%3D1%23x"},
                                                        {"A B&%", "A%20B%26%25"},
                                                        {".", "%2E"},
                                                        {"..", "%2E%2E"},
                                                        {"...", "..."},
                                                        {".A", ".A"}}) {
    EXPECT_TRUE(
        fetch_chart_closes(service.base_url(), symbol, date("2024-01-02"), date("2024-01-02"))
            .empty());
    // The service collects the requests of all rounds, so back() is the one just made. The same
    // first and last day still spans 86400 seconds.
    EXPECT_EQ(service.seen().back().target,
              "/v8/finance/chart/" + segment + "?interval=1d&period1=1704153600&period2=1704240000")
        << symbol;
  }
  // chart_url only builds the text, so nothing is sent here. Days before 1970 give negative
  // seconds: 1969-12-31 runs from -86400 to 0.
  EXPECT_EQ(chart_url("", "X", date("1969-12-31"), date("1969-12-31")),
            std::string(kDefaultMarketBaseUrl) +
                "/v8/finance/chart/X?interval=1d&period1=-86400&period2=0");
}

// Bodies go straight to parse_chart_closes, which is given no dates, so days around 1970 pass here
// although a fetch would hold them against the days asked for.
TEST(ChartClient, AnswerDecoding) {
  // Closes what a body leaves open after its timestamp list, adding the single close 1.
  const std::string ok_tail = R"(,"indicators":{"quote":[{"close":[1]}]}}]}})";
  struct Case {
    std::string body;
    std::string expected;  // the error text, or the pairs joined by " "
  };
  // Seconds round down to a day, below zero too: 86399 is still 1970-01-01 and -1 is 1969-12-31.
  // The answer's order is kept. Timestamps and closes pair by position, and the surplus of the
  // longer list is dropped. The timestamp 9223372036854775807 is left out while its neighbour
  // stays. A null error is ignored, but an error object wins over a result beside it; it is
  // printed with sorted keys and the last value of a repeated key, hence only "z":2.
  const std::vector<Case> cases = {
      {chart_body("86399,86400,-1", "1,2,3", "X"),
       "1970-01-01=1.000000 1970-01-02=2.000000 "
       "1969-12-31=3.000000"},
      {chart_body("0,86400,172800,259200", "1,2,3", "X"),
       "1970-01-01=1.000000 1970-01-02=2.000000 1970-01-03=3.000000"},
      {chart_body("0", "1,2", "X"), "1970-01-01=1.000000"},
      {chart_body("0,86400", "null,null", "X"), ""},
      {chart_body("9223372036854775807,0", "1,2", "X"), "1970-01-01=2.000000"},
      {R"({"chart":{"error":null,"result":[{"meta":{"symbol":"X"},"timestamp":[0])" + ok_tail,
       "1970-01-01=1.000000"},
      {R"({"chart":{"error":{"z":1,"code":"Not Found","z":2},"result":[{"timestamp":[0])" + ok_tail,
       R"(Yahoo Finance API error: {"code":"Not Found","z":2})"},
      {R"({"chart":{"result":null}})", "Yahoo Finance returned no result"},
      {R"({"chart":{}})", "Yahoo Finance returned no result"},
      {R"({"chart":{"result":[]}})", "Yahoo Finance returned empty result array"},
      {R"({"chart":{"result":[{"timestamp":null,"indicators":{"quote":[]}}]}})",
       "Yahoo Finance returned no timestamps"},
      {R"({"chart":{"result":[{"timestamp":[0],"indicators":{"quote":[]}}]}})",
       "Yahoo Finance returned no close prices"},
      {R"({"chart":{"result":[{"timestamp":[0],"indicators":{"quote":[{"open":[1]}]}}]}})",
       "Yahoo Finance returned no close prices"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      // A throw from the parser skips the joining, so got ends as either the joined pairs or the
      // error text. Closes that are all null leave it empty, which is no error.
      const auto p = pairs(parse_chart_closes(c.body, "X"));
      for (const auto& s : p) got += (got.empty() ? "" : " ") + s;
    } catch (const std::exception& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected) << c.body;
  }
}

TEST(ChartClient, UndecodableAnswersAreParseFailures) {
  // Many of these are well-formed JSON of the wrong shape: chart or indicators missing, a
  // timestamp that is 0.5, null or one above the largest signed 64-bit value, a close given as
  // text. A repeated chart or close key is refused instead of letting one value win. Text after
  // the last brace fails as well, before the empty result is reported.
  for (
      const std::string& body : {
          std::string("<html>Service Unavailable</html>"),
          std::string(R"({"chart":{"result":[]}} x)"),
          std::string(R"({"nochart":{}})"),
          std::string(R"({"chart":{"result":[{"timestamp":[0]}]}})"),
          std::string(R"({"chart":{"result":[{"timestamp":[0.5],"indicators":{"quote":[]}}]}})"),
          std::string(
              R"({"chart":{"result":[{"timestamp":[9223372036854775808],"indicators":{"quote":[]}}]}})"),
          std::string(R"({"chart":{"result":[{"timestamp":[null],"indicators":{"quote":[]}}]}})"),
          std::string(
              R"({"chart":{"result":[{"timestamp":[0],"indicators":{"quote":[{"close":["1"]}]}}]}})"),
          std::string(R"({"chart":{"result":[]},"chart":{"result":[]}})"),
          std::string(
              R"({"chart":{"result":[{"timestamp":[0],"indicators":{"quote":[{"close":[1],"close":[2]}]}}]}})"),
          // A later, ill-formed element is still decoded.
          std::string(
              R"({"chart":{"result":[{"timestamp":[0],"indicators":{"quote":[{"close":[1]}]}},7]}})"),
      }) {
    EXPECT_TRUE(error_of([&] {
                  parse_chart_closes(body, "X");
                }).starts_with("Failed to parse Yahoo Finance response: "))
        << body;
  }
  // An answer that is no JSON is said for what it was, never in the reader's words.
  for (const auto& [body, what] : std::vector<std::pair<std::string, std::string>>{
           {"\n  <!DOCTYPE html><html>Sign in</html>", "the answer was a web page, not price data"},
           {"", "the answer was empty, not price data"},
           {"Too Many Requests", "the answer was plain text, not price data"},
           {R"({"chart":{"result":[)", "the answer was cut off before its end"},
           {R"({"chart":{"result":[  )"
            "\n",
            "the answer was cut off before its end"},
           {R"({"chart":{"result":[]}}})", "the answer was malformed, not readable price data"},
       }) {
    // The whole text is compared here. White space before the markup does not hide a web page, and
    // white space after an unfinished body does not hide the cut, while one brace too many counts
    // as malformed, not as cut off.
    EXPECT_EQ(error_of([&] { parse_chart_closes(body, "X"); }),
              "Failed to parse Yahoo Finance response: " + what)
        << body;
  }
  // Duplicates outside the answer's records are the reader's business.
  EXPECT_EQ(parse_chart_closes(chart_body("0", "5", "X"), "X").size(), 1u);
  // The key "a" appears twice inside meta and is tolerated, whereas a doubled "chart" or "close"
  // is refused above.
  EXPECT_NO_THROW(parse_chart_closes(
      R"({"chart":{"result":[{"meta":{"symbol":"X","a":1,"a":2},"timestamp":[0],"indicators":{"quote":[{"close":[1]}]}}]}})",
      "X"));
}

// A refused request names its status, unless the service said why itself;
// a refusal that carries a full result is still a refusal.
TEST(ChartClient, AnswersOutside2xxSayTheServiceErrorOrTheStatus) {
  // The body is searched for a service error first, and the status is named only if none is found.
  // So the unfinished JSON under 500 is reported as HTTP 500 and not as a parse failure.
  const struct {
    int status;
    std::string body;
    std::string expected;
  } cases[] = {
      {404,
       R"({"chart":{"result":null,"error":{"description":"No data found","code":"Not Found"}}})",
       R"(Yahoo Finance API error: {"code":"Not Found","description":"No data found"})"},
      {429, "Too Many Requests\r\n", "Yahoo Finance request failed: HTTP 429"},
      {502, "<html>Bad Gateway</html>", "Yahoo Finance request failed: HTTP 502"},
      {503, "", "Yahoo Finance request failed: HTTP 503"},
      {500, R"({"chart":{"error":null)", "Yahoo Finance request failed: HTTP 500"},
      {500, chart_body(std::to_string(kJan2), "1"), "Yahoo Finance request failed: HTTP 500"},
      {301, "", "Yahoo Finance request failed: HTTP 301"},
  };
  FakeChartService service({});
  for (const auto& c : cases) {
    service.set_reply({.status = c.status, .body = c.body});
    EXPECT_EQ(error_of([&] {
                fetch_chart_closes(service.base_url(), "X", date("2024-01-02"), date("2024-01-02"));
              }),
              c.expected)
        << c.status << " " << c.body;
  }
  // 203 is not 200 but still lies inside 2xx, so its body is read as a normal answer.
  service.set_reply({.status = 203, .body = chart_body(std::to_string(kJan2), "1")});
  EXPECT_EQ(
      fetch_chart_closes(service.base_url(), "X", date("2024-01-02"), date("2024-01-02")).size(),
      1u);
}

TEST(ChartClient, TransportFailuresAndLimits) {
  // The delay must stay well above the 200 ms limit used below, or the reply would arrive in time.
  FakeChartService service({.body = chart_body(std::to_string(kJan2), "1"), .delay = 1500ms});
  // Gives the error text of one fetch, or an empty string when it succeeds.
  const auto fetch = [&](const std::string& base, const ChartLimits& limits) {
    return error_of(
        [&] { fetch_chart_closes(base, "X", date("2024-01-02"), date("2024-01-02"), limits); });
  };
  // A service that took the request and kept silent is told as such, not as unreachable.
  EXPECT_EQ(fetch(service.base_url(), {.total_timeout = 200ms}),
            "Yahoo Finance request failed: the service took the request but did not answer "
            "within 200 ms (timed out)");

  // This reply names no delay, so the slow answer of the step before no longer applies and only
  // the body limit can stop the fetch.
  service.set_reply({.body = chart_body(fmt::format("{},{},{}", kJan2, kJan2, kJan2), "1,2,3")});
  EXPECT_TRUE(fetch(service.base_url(), {.max_body_bytes = 32})
                  .starts_with("Failed to parse Yahoo Finance response: "));
  // The same body passes under the default limits, which pins the failure above on the 32 bytes.
  // It also shows that three closes on one day are not an error.
  EXPECT_EQ(fetch(service.base_url(), {}), "");

  // Plain HTTP is refused for anything but the loopback address.
  const std::string by_name = "http://localhost:" + service.base_url().substr(17);
  EXPECT_TRUE(fetch(by_name, {}).starts_with("Yahoo Finance request failed: "));
  // Text that is no URL fails with the same prefix as a failed request, so callers meet one form
  // of error.
  EXPECT_TRUE(fetch("not a url", {}).starts_with("Yahoo Finance request failed: "));
}

// An answer is believed only when it is the asked symbol's and every close
// it keeps is a price; anything else is refused whole, with its cause.
TEST(ChartClient, AnswersAreCheckedBeforeTheyAreBelieved) {
  const std::string day = std::to_string(kJan2);
  // Both days lie inside the window fetched below, so cases built on them fail for their closes
  // and not for their dates.
  const std::string two_days = day + "," + std::to_string(kJan2 + 86400);
  const std::string not_used = ", so its prices were not used";
  const std::string malformed = "Failed to parse Yahoo Finance response: the answer was malformed";
  // Symbols match without regard to case, so aapl passes for AAPL. One bad close refuses the good
  // one beside it. 1 and 4 January lie just outside the window but within the slack, so both are
  // kept. Neighbouring closes may differ by a large factor, but not any: 187.5 to 20 is about 9.4
  // times and passes, 187.5 to 3.5 is about 54 times and 187.5 to 25000 about 133 times, and both
  // are refused.
  const struct {
    std::string body;
    std::string expected;  // the error text, or the number of closes
  } cases[] = {
      {chart_body(day, "187.5", "MSFT"),
       "Yahoo Finance answered with the prices of MSFT, not of AAPL, so they were not used"},
      {chart_body(day, "187.5", "aapl"), "1"},
      {chart_body(two_days, "null,187.5"), "1"},
      {chart_body(two_days, "187.5,0"),
       "Yahoo Finance answered a close of 0 for AAPL on 2024-01-03, which is not a price" +
           not_used},
      {chart_body(two_days, "-5,187.5"),
       "Yahoo Finance answered a close of -5 for AAPL on 2024-01-02, which is not a price" +
           not_used},
      // A number no reader or market makes a price of is a malformed answer, not a cut one.
      {chart_body(day, "1e400"), malformed + ", not readable price data"},
      {chart_body(day, "NaN"), malformed + ", not readable price data"},
      {chart_body(day, "-Infinity"), malformed + ", not readable price data"},
      {chart_body(day, "1e308"), malformed + ": a close of 1e+308 for AAPL on 2024-01-02"},
      {chart_body(day, "5000000000"), malformed + ": a close of 5000000000 for AAPL on 2024-01-02"},
      // A close dated outside the days asked for (a week of slack each side), or far
      // from the day before's, is no price of those days.
      {chart_body("631238400", "187.5"),
       "Yahoo Finance answered a close for AAPL dated 1990-01-02, outside the days asked for "
       "(2024-01-02 to 2024-01-03)" +
           not_used},
      {chart_body("1893542400", "187.5"),
       "Yahoo Finance answered a close for AAPL dated 2030-01-02, outside the days asked for "
       "(2024-01-02 to 2024-01-03)" +
           not_used},
      {chart_body(std::to_string(kJan2 - 86400) + "," + std::to_string(kJan2 + 2 * 86400),
                  "187.5,188"),
       "2"},
      {chart_body(two_days, "187.5,25000"),
       "Yahoo Finance answered a close of 25000 for AAPL on 2024-01-03, far from its close of "
       "187.5 on 2024-01-02" +
           not_used},
      {chart_body(two_days, "187.5,3.5"),
       "Yahoo Finance answered a close of 3.5 for AAPL on "
       "2024-01-03, far from its close of 187.5 on 2024-01-02" +
           not_used},
      {chart_body(two_days, "187.5,20"), "2"},
      {R"({"chart":{"result":[{"meta":{"symbol":null},"timestamp":[)" + day +
           R"(],"indicators":{"quote":[{"close":[187.5]}]}}]}})",
       "Yahoo Finance answered without naming the symbol of its prices, so they were not used as "
       "AAPL's"},
      {R"({"chart":{"result":[{"timestamp":[)" + day +
           R"(],"indicators":{"quote":[{"close":[187.5]}]}}]}})",
       "Yahoo Finance answered without naming the symbol of its prices, so they were not used as "
       "AAPL's"},
  };
  FakeChartService service({});
  for (const auto& c : cases) {
    service.set_reply({.body = c.body});
    std::string got;
    try {
      // The count is turned into text so that one expected field can hold either a success or an
      // error.
      got = std::to_string(
          fetch_chart_closes(service.base_url(), "AAPL", date("2024-01-02"), date("2024-01-03"))
              .size());
    } catch (const std::exception& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected) << c.body;
  }
}
