#include "zarn/host/commands/chart_answer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/chart_client.hpp"

namespace zarn::host::commands {

namespace {

// Sorted keys, later duplicates replacing earlier ones: the form in which
// the service's error value is shown.
using Json = nlohmann::json;

// The records of the answer whose members are checked for duplicates.
enum class Role { Root, Chart, ResultList, Result, Indicators, QuoteList, Quote, Free };

bool is_member(Role role, std::string_view key) {
  switch (role) {
    case Role::Root:
      return key == "chart";
    case Role::Chart:
      return key == "result" || key == "error";
    case Role::Result:
      return key == "timestamp" || key == "indicators";
    case Role::Indicators:
      return key == "quote";
    case Role::Quote:
      return key == "close";
    case Role::ResultList:
    case Role::QuoteList:
    case Role::Free:
      break;
  }
  return false;
}

Role member_role(Role parent, std::string_view key) {
  if (parent == Role::Root && key == "chart") return Role::Chart;
  if (parent == Role::Chart && key == "result") return Role::ResultList;
  if (parent == Role::Result && key == "indicators") return Role::Indicators;
  if (parent == Role::Indicators && key == "quote") return Role::QuoteList;
  return Role::Free;
}

Role element_role(Role parent) {
  if (parent == Role::ResultList) return Role::Result;
  if (parent == Role::QuoteList) return Role::Quote;
  return Role::Free;
}

struct Frame {
  Role role;
  bool object;
  std::set<std::string> seen;
  std::string last_key;
};

// What an answer that is no JSON was, in the user's words rather than the
// reader's: a proxy's or a login's web page is the usual case. A document that
// breaks off at its end was cut off; one that breaks anywhere else (NaN,
// Infinity, a number beyond any double) is malformed.
std::string what_came(std::string_view body, std::optional<std::size_t> error_byte) {
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return "the answer was empty, not price data";
  if (body[start] == '<') return "the answer was a web page, not price data";
  if (body[start] != '{' && body[start] != '[') return "the answer was plain text, not price data";
  const std::size_t end = body.find_last_not_of(" \t\r\n") + 1;
  if (error_byte && *error_byte > end) return "the answer was cut off before its end";
  return "the answer was malformed, not readable price data";
}

// Parses the body, refusing a member of the answer's records given twice
// (the JSON reader alone would keep the last one).
Json parse_document(std::string_view body) {
  std::vector<Frame> stack;
  const auto open = [&](bool object) {
    Role role = object ? Role::Root : Role::Free;
    if (!stack.empty()) {
      const Frame& parent = stack.back();
      role = parent.object ? member_role(parent.role, parent.last_key) : element_role(parent.role);
    }
    stack.push_back({role, object, {}, {}});
  };
  const Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open(true);
        break;
      case Json::parse_event_t::array_start:
        open(false);
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        stack.pop_back();
        break;
      case Json::parse_event_t::key: {
        Frame& frame = stack.back();
        frame.last_key = parsed.get<std::string>();
        if (is_member(frame.role, frame.last_key) && !frame.seen.insert(frame.last_key).second) {
          answer_unreadable(fmt::format("duplicate field `{}`", frame.last_key));
        }
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    return true;
  };
  try {
    return Json::parse(body.begin(), body.end(), track);
  } catch (const Json::parse_error& e) {
    answer_unreadable(what_came(body, e.byte));
  } catch (const Json::exception&) {
    answer_unreadable(what_came(body, std::nullopt));
  }
}

// A member that is absent or null reads as absent.
const Json* member(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& required(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) answer_unreadable(fmt::format("missing field `{}`", key));
  return *it;
}

void expect(bool ok, const Json& v, std::string_view expected) {
  if (!ok) answer_unreadable(fmt::format("invalid type: {}, expected {}", v.type_name(), expected));
}

std::vector<std::int64_t> timestamps_of(const Json& v) {
  expect(v.is_array(), v, "a sequence");
  std::vector<std::int64_t> out;
  out.reserve(v.size());
  for (const Json& t : v) {
    expect(t.is_number_integer(), t, "i64");
    if (t.is_number_unsigned() &&
        t.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      answer_unreadable(fmt::format("invalid value: integer `{}`, expected i64", t.dump()));
    }
    out.push_back(t.get<std::int64_t>());
  }
  return out;
}

std::vector<std::optional<double>> closes_of(const Json& v) {
  expect(v.is_array(), v, "a sequence");
  std::vector<std::optional<double>> out;
  out.reserve(v.size());
  for (const Json& c : v) {
    if (c.is_null()) {
      out.emplace_back();
    } else {
      expect(c.is_number(), c, "f64");
      out.emplace_back(c.get<double>());
    }
  }
  return out;
}

struct Quote {
  std::optional<std::vector<std::optional<double>>> close;
};

struct ChartResult {
  std::optional<std::string> symbol;
  std::optional<std::vector<std::int64_t>> timestamp;
  std::vector<Quote> quote;
};

struct Chart {
  std::optional<std::vector<ChartResult>> result;
  const Json* error = nullptr;
};

ChartResult result_of(const Json& v) {
  expect(v.is_object(), v, "struct YahooChartResult");
  ChartResult out;
  // Whose prices these are; anything but a text names no one.
  if (const Json* meta = member(v, "meta"); meta != nullptr && meta->is_object()) {
    if (const Json* s = member(*meta, "symbol"); s != nullptr && s->is_string()) {
      out.symbol = s->get<std::string>();
    }
  }
  if (const Json* t = member(v, "timestamp")) out.timestamp = timestamps_of(*t);
  const Json& indicators = required(v, "indicators");
  expect(indicators.is_object(), indicators, "struct YahooIndicators");
  const Json& quotes = required(indicators, "quote");
  expect(quotes.is_array(), quotes, "a sequence");
  for (const Json& q : quotes) {
    expect(q.is_object(), q, "struct YahooQuote");
    Quote quote;
    if (const Json* c = member(q, "close")) quote.close = closes_of(*c);
    out.quote.push_back(std::move(quote));
  }
  return out;
}

Chart chart_of(const Json& doc) {
  expect(doc.is_object(), doc, "struct YahooChartResponse");
  const Json& chart = required(doc, "chart");
  expect(chart.is_object(), chart, "struct YahooChart");
  Chart out;
  out.error = member(chart, "error");
  if (const Json* r = member(chart, "result")) {
    expect(r->is_array(), *r, "a sequence");
    out.result.emplace();
    for (const Json& item : *r) out.result->push_back(result_of(item));
  }
  return out;
}

// The UTC date of a Unix time, or nothing when it lies outside the calendar.
std::optional<text::Date> utc_date_of_seconds(std::int64_t seconds) {
  std::int64_t day = seconds / kSecondsPerDay;
  if (seconds % kSecondsPerDay < 0) --day;
  using std::chrono::sys_days;
  const std::int64_t first = sys_days(std::chrono::year::min() / 1 / 1).time_since_epoch().count();
  const std::int64_t last = sys_days(std::chrono::year::max() / 12 / 31).time_since_epoch().count();
  if (day < first || day > last) return std::nullopt;
  return text::Date(sys_days(std::chrono::days(day)));
}

bool same_symbol(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// An answer is believed only when it is the asked symbol's: a proxy's cache
// or a mixed-up answer would otherwise be stored as this symbol's price.
void check_symbol(const ChartResult& result, std::string_view asked) {
  if (!result.symbol) {
    throw AppError::message(fmt::format(
        "Yahoo Finance answered without naming the symbol of its prices, so they were not used "
        "as {}'s",
        asked));
  }
  if (!same_symbol(*result.symbol, asked)) {
    throw AppError::message(fmt::format(
        "Yahoo Finance answered with the prices of {}, not of {}, so they were not used",
        *result.symbol, asked));
  }
}

// No market has priced a share this high; such a number is a fault of the
// answer, not a price.
constexpr double kAbsurdClose = 1e9;

// A close of 0 or below is no price; one such close makes the whole answer
// suspect. (The JSON reader refuses NaN and numbers beyond a double.)
void check_close(const ChartClose& c, std::string_view asked) {
  if (c.close > kAbsurdClose) {
    answer_unreadable(fmt::format("the answer was malformed: a close of {} for {} on {}", c.close,
                                  asked, text::format_date(c.date)));
  }
  if (c.close > 0) return;
  throw AppError::message(
      fmt::format("Yahoo Finance answered a close of {} for {} on {}, which is not a price, so its "
                  "prices were not used",
                  c.close, asked, text::format_date(c.date)));
}

// A close this many times above or below the close before it is a fault of
// the answer: no market moves so from one trading day to the next.
constexpr double kFarFromDayBefore = 50;

}  // namespace

void check_closes_plausible(const std::vector<ChartClose>& closes, std::string_view asked,
                            text::Date start, text::Date end) {
  // A week of slack each side: an exchange's day can begin on the UTC day
  // before, and a service may round the span to its own weeks.
  const text::Date first = text::add_days(start, -7);
  const text::Date last = text::add_days(end, 7);
  for (const ChartClose& c : closes) {
    if (c.date < first || c.date > last) {
      throw AppError::message(fmt::format(
          "Yahoo Finance answered a close for {} dated {}, outside the days asked for ({} to {}), "
          "so its prices were not used",
          asked, text::format_date(c.date), text::format_date(start), text::format_date(end)));
    }
  }
  for (std::size_t i = 1; i < closes.size(); ++i) {
    const ChartClose& before = closes[i - 1];
    const ChartClose& c = closes[i];
    const double ratio = c.close / before.close;
    if (ratio <= kFarFromDayBefore && ratio >= 1 / kFarFromDayBefore) continue;
    throw AppError::message(fmt::format(
        "Yahoo Finance answered a close of {} for {} on {}, far from its close of {} on {}, so its "
        "prices were not used",
        c.close, asked, text::format_date(c.date), before.close, text::format_date(before.date)));
  }
}

void answer_unreadable(std::string_view why) {
  throw AppError::message("Failed to parse Yahoo Finance response: " + std::string(why));
}

void service_refused(const Json& error) {
  throw AppError::message("Yahoo Finance API error: " + error.dump());
}

std::optional<Json> service_error_of(std::string_view body) {
  try {
    const Json doc = parse_document(body);
    if (const Json* e = chart_of(doc).error) return *e;
  } catch (const AppError&) {
    // Not the service's answer.
  }
  return std::nullopt;
}

std::vector<ChartClose> parse_chart_closes(std::string_view body, std::string_view asked) {
  const Json doc = parse_document(body);
  const Chart chart = chart_of(doc);
  if (chart.error != nullptr) service_refused(*chart.error);
  if (!chart.result) throw AppError::message("Yahoo Finance returned no result");
  if (chart.result->empty()) throw AppError::message("Yahoo Finance returned empty result array");
  const ChartResult& first = chart.result->front();
  if (!first.timestamp) throw AppError::message("Yahoo Finance returned no timestamps");
  if (first.quote.empty() || !first.quote.front().close) {
    throw AppError::message("Yahoo Finance returned no close prices");
  }
  const std::vector<std::int64_t>& stamps = *first.timestamp;
  const std::vector<std::optional<double>>& closes = *first.quote.front().close;
  std::vector<ChartClose> out;
  out.reserve(stamps.size());
  for (std::size_t i = 0; i < std::min(stamps.size(), closes.size()); ++i) {
    if (!closes[i]) continue;
    const std::optional<text::Date> date = utc_date_of_seconds(stamps[i]);
    if (!date) continue;
    out.push_back({*date, *closes[i]});
  }
  check_symbol(first, asked);
  for (const ChartClose& c : out) check_close(c, asked);
  return out;
}

}  // namespace zarn::host::commands
