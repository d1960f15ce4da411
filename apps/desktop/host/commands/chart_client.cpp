/*
 * Fetches daily closing prices for a symbol from the Yahoo Finance chart service and returns them
 * as pairs of UTC date and price. A fetch builds the address, runs one libcurl transfer that a
 * stop token can cut short, and hands a 2xx body to the parser; other statuses become errors.
 * Parsing has two steps: the text is read into a JSON document while repeated fields are refused,
 * then the document is checked into small structs. Apart from libcurl's one-time setup, no state
 * is kept between calls.
 */
#include "commands/chart_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "app_error.hpp"

namespace zarn::host::commands {

namespace {

// Sorted keys, later duplicates replacing earlier ones: the form in which
// the service's error value is shown.
using Json = nlohmann::json;

constexpr std::int64_t kSecondsPerDay = 86400;

[[noreturn]] void parse_failure(std::string_view why) {
  throw AppError::message("Failed to parse Yahoo Finance response: " + std::string(why));
}

// Whole days from 1970-01-01, which is day 0; earlier dates give negative numbers.
std::int64_t days_since_epoch(text::Date d) {
  return std::chrono::sys_days(d).time_since_epoch().count();
}

// Every byte outside the unreserved set is escaped, so "/" or "?" in a
// symbol can never leave its path segment; so are the dots of a "." or ".."
// symbol, which an address resolver would otherwise take for a step up.
std::string encode_path_segment(std::string_view s) {
  const bool dot_segment = s == "." || s == "..";
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    // Where char is signed, a byte from 0x80 up would be negative and print with a minus sign; as
    // unsigned it gives two hex digits. "^GSPC" becomes "%5EGSPC".
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                            (u >= '0' && u <= '9') || u == '-' || (u == '.' && !dot_segment) ||
                            u == '_' || u == '~';
    if (unreserved) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", u);
    }
  }
  return out;
}

// --- answer decoding ---------------------------------------------------------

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
    default:
      return false;
  }
}

// Gives the role of a container from the key it stands under. Whatever is not on the path to the
// closes, the error value included, is Free, and so is all it contains; repeated keys there are
// let through.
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

// One open object or array during parsing. `last_key` is the key read most recently in an object,
// which decides the role of a container that opens as its value; `seen` holds the checked keys met
// so far.
struct Frame {
  Role role;
  bool object;
  std::set<std::string> seen;
  std::string last_key;
};

// Parses the body, refusing a member of the answer's records given twice
// (the JSON reader alone would keep the last one).
Json parse_document(std::string_view body) {
  std::vector<Frame> stack;
  const auto open = [&](bool object) {
    // Only an outermost object is Root. For {"chart":{"result":[{}]}} the stack grows to Root,
    // Chart, ResultList, Result.
    Role role = object ? Role::Root : Role::Free;
    if (!stack.empty()) {
      const Frame& parent = stack.back();
      // The role is worked out before the push below, which may move the frames and leave `parent`
      // dangling.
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
        // The key arrives with its escapes already decoded, so two spellings of the same name
        // count as duplicates. The AppError thrown for one is no JSON exception and passes the
        // catch below with its text unchanged.
        frame.last_key = parsed.get<std::string>();
        if (is_member(frame.role, frame.last_key) && !frame.seen.insert(frame.last_key).second) {
          parse_failure(fmt::format("duplicate field `{}`", frame.last_key));
        }
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    // The callback only watches; returning false would drop the value from the document.
    return true;
  };
  try {
    return Json::parse(body.begin(), body.end(), track);
  } catch (const Json::exception& e) {
    parse_failure(e.what());
  }
}

// A member that is absent or null reads as absent.
const Json* member(const Json& object, std::string_view key) {
  // The pointer returned leads into `object`, so it is good only while the document lives.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// Unlike member(), this lets a null through: the type check that callers make next then reports
// "invalid type: null" instead of a missing field.
const Json& required(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) parse_failure(fmt::format("missing field `{}`", key));
  return *it;
}

void expect(bool ok, const Json& v, std::string_view expected) {
  if (!ok) parse_failure(fmt::format("invalid type: {}, expected {}", v.type_name(), expected));
}

std::vector<std::int64_t> timestamps_of(const Json& v) {
  expect(v.is_array(), v, "a sequence");
  std::vector<std::int64_t> out;
  out.reserve(v.size());
  for (const Json& t : v) {
    expect(t.is_number_integer(), t, "i64");
    // The JSON reader keeps non-negative integers as unsigned, so 9223372036854775808 passes the
    // integer check although it is one above the i64 maximum; converted unchecked, it would turn
    // negative. Numbers written with a fraction, such as 1.0, already fail the check above.
    if (t.is_number_unsigned() &&
        t.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      parse_failure(fmt::format("invalid value: integer `{}`, expected i64", t.dump()));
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
    // A null close keeps its place as an empty entry. Dropping it here would shift every later
    // price onto the wrong timestamp, since the two lists are matched by index.
    if (c.is_null()) {
      out.emplace_back();
    } else {
      expect(c.is_number(), c, "f64");
      out.emplace_back(c.get<double>());
    }
  }
  return out;
}

// No `close` means that the field was absent or null, which is told apart from an empty list.
struct Quote {
  std::optional<std::vector<std::optional<double>>> close;
};

struct ChartResult {
  std::optional<std::vector<std::int64_t>> timestamp;
  std::vector<Quote> quote;
};

struct Chart {
  std::optional<std::vector<ChartResult>> result;
  // Points into the parsed document, which must outlive this struct.
  const Json* error = nullptr;
};

// `timestamp` and `close` may be missing, but `indicators` and its `quote` list may not; a missing
// one throws even when the result holds no timestamps.
ChartResult result_of(const Json& v) {
  expect(v.is_object(), v, "struct YahooChartResult");
  ChartResult out;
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
    // Each result is checked, although only the first is used later, so a malformed second one
    // fails the whole answer. This also holds when an error value is present.
    for (const Json& item : *r) out.result->push_back(result_of(item));
  }
  return out;
}

// The UTC date of a Unix time, or nothing when it lies outside the calendar.
std::optional<text::Date> utc_date_of_seconds(std::int64_t seconds) {
  std::int64_t day = seconds / kSecondsPerDay;
  // Division rounds toward zero, so times before 1970 need a step down: -1 second gives day 0 with
  // remainder -1, corrected to day -1, 1969-12-31. At exactly -86400 the remainder is 0 and day -1
  // stands.
  if (seconds % kSecondsPerDay < 0) --day;
  using std::chrono::sys_days;
  const std::int64_t first = sys_days(std::chrono::year::min() / 1 / 1).time_since_epoch().count();
  const std::int64_t last = sys_days(std::chrono::year::max() / 12 / 31).time_since_epoch().count();
  // The bounds are compared as day counts, before a date is made, because a year outside the
  // calendar type's range could not be represented.
  if (day < first || day > last) return std::nullopt;
  return text::Date(sys_days(std::chrono::days(day)));
}

// --- transport -----------------------------------------------------------------

struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(char* s) const { curl_free(s); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Plain HTTP is allowed only to this machine's loopback address (the test
// services); everything else must be HTTPS.
const char* allowed_protocols(const std::string& url) {
  const CurlPtr<CURLU> u(curl_url());
  // An address that cannot be parsed gets the strict answer.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "https";
  char* scheme_raw = nullptr;
  char* host_raw = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &scheme_raw, 0);
  const CurlPtr<char> scheme(scheme_raw);
  curl_url_get(u.get(), CURLUPART_HOST, &host_raw, 0);
  const CurlPtr<char> host(host_raw);
  const bool loopback_http = scheme && host && std::string_view(scheme.get()) == "http" &&
                             std::string_view(host.get()) == "127.0.0.1";
  return loopback_http ? "http" : "https";
}

struct Body {
  std::string data;
  std::size_t cap;
  bool too_large = false;
};

// Called by libcurl for each piece of the body. Returning fewer bytes than were offered makes it
// abort the transfer, and the flag lets get() tell this from other failures. With a cap of 10 and
// 8 bytes held, 2 more are taken, while 3 more are refused whole.
std::size_t append_body(char* ptr, std::size_t size, std::size_t count, void* user) {
  auto& body = *static_cast<Body*>(user);
  const std::size_t n = size * count;
  if (body.data.size() + n > body.cap) {
    body.too_large = true;
    return 0;
  }
  body.data.append(ptr, n);
  return n;
}

void give_up_when_stopped(const std::stop_token& stop) {
  if (stop.stop_requested()) {
    throw AppError::message("Yahoo Finance request failed: the program is closing");
  }
}

// Runs the transfer of `h` to its end, or until `stop` is asked for, which
// wakes the wait at once.
CURLcode perform(CURL* h, const std::stop_token& stop) {
  // CURLM and CURL are the same type to the compiler, so not a CurlPtr.
  const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                    &curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  // Declared after `multi`, so it is destroyed first; its destructor waits for a callback running
  // on another thread, and the wakeup therefore cannot reach a freed handle. If the stop was
  // requested earlier, the callback runs right here and the loop below is not entered.
  const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
  curl_multi_add_handle(multi.get(), h);
  // Stays the result when the loop ends by a stop or a failing multi handle, so an unfinished
  // transfer does not pass for a good one.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (int running = 1; running > 0 && !stop.stop_requested();) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    int queued = 0;
    // Only one transfer is attached, so the first finished message is the one for `h`.
    if (const CURLMsg* done = curl_multi_info_read(multi.get(), &queued);
        done != nullptr && done->msg == CURLMSG_DONE) {
      result = done->data.result;
      break;
    }
    if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  // The transfer has to be detached before either handle is cleaned up: `multi` goes at the end of
  // this function, `h` later in the caller.
  curl_multi_remove_handle(multi.get(), h);
  return result;
}

struct Answer {
  long status = 0;
  std::string body;
};

// Returns an answer for any HTTP status, 404 and 500 included; it throws only when the transfer
// itself fails, is stopped or exceeds the size cap.
Answer get(const std::string& url, const ChartLimits& limits) {
  give_up_when_stopped(limits.stop);
  init_curl_once();
  const CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) throw AppError::message("Yahoo Finance request failed: could not create a client");
  CurlPtr<curl_slist> headers(curl_slist_append(nullptr, "User-Agent: ZARN Finance/1.0"));
  // release() comes first because the append returns the head of the same list; with get()
  // instead, reset() would free the list it had just been given.
  headers.reset(curl_slist_append(headers.release(), "Accept: application/json"));
  Body body{.data = {}, .cap = limits.max_body_bytes};
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // The address goes out as built, never with its path rewritten.
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, allowed_protocols(url));
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  // libcurl keeps pointers to the header list, `body` and `errbuf` without copying them, so these
  // locals must stay in place until perform() returns.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);

  const CURLcode rc = perform(h, limits.stop);
  // The order of these checks picks the message. A stop and an oversized body both also show up as
  // a failed `rc`, so they are tested first; otherwise the user would read libcurl's general abort
  // or write error.
  give_up_when_stopped(limits.stop);
  if (body.too_large) {
    parse_failure(fmt::format("response body larger than {} bytes", limits.max_body_bytes));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK) {
    const std::string description = errbuf[0] != '\0' ? errbuf : curl_easy_strerror(rc);
    // With the response head in, the failure lies in reading the body.
    if (status != 0) parse_failure(description);
    throw AppError::message("Yahoo Finance request failed: " + description);
  }
  return {status, std::move(body.data)};
}

[[noreturn]] void api_error(const Json& error) {
  throw AppError::message("Yahoo Finance API error: " + error.dump());
}

// A refused request (429 when the service throttles, 5xx) is told by the
// service's own error value when its body carries one, else by its status;
// a proxy's HTML page would only give the JSON reader's complaint.
[[noreturn]] void refused(const Answer& answer) {
  // The error value is copied because `doc` ends with the try block, and it is thrown after that
  // block because the catch would swallow the AppError from api_error().
  std::optional<Json> error;
  try {
    const Json doc = parse_document(answer.body);
    if (const Json* e = chart_of(doc).error) error = *e;
  } catch (const AppError&) {
    // Not the service's answer.
  }
  if (error) api_error(*error);
  throw AppError::message(fmt::format("Yahoo Finance request failed: HTTP {}", answer.status));
}

}  // namespace

// Both dates are inclusive: the range runs from midnight UTC of `start` to midnight after `end`.
// For 1970-01-02 as both dates, period1 is 86400 and period2 is 172800.
std::string chart_url(std::string_view base_url, std::string_view symbol, text::Date start,
                      text::Date end) {
  const std::int64_t period1 = days_since_epoch(start) * kSecondsPerDay;
  const std::int64_t period2 = (days_since_epoch(end) + 1) * kSecondsPerDay;
  return fmt::format("{}/v8/finance/chart/{}?interval=1d&period1={}&period2={}",
                     base_url.empty() ? kDefaultMarketBaseUrl : base_url,
                     encode_path_segment(symbol), period1, period2);
}

std::vector<ChartClose> parse_chart_closes(std::string_view body) {
  const Json doc = parse_document(body);
  const Chart chart = chart_of(doc);
  // The service's own error goes first, as it explains why the result would be missing.
  if (chart.error != nullptr) api_error(*chart.error);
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
  // Pairs timestamps and closes by index up to the shorter list: with 3 timestamps and 2 closes,
  // the third timestamp is ignored. Entries without a price or a valid date are skipped. The
  // service's order is kept, and two timestamps on one UTC day give two entries.
  for (std::size_t i = 0; i < std::min(stamps.size(), closes.size()); ++i) {
    if (!closes[i]) continue;
    const std::optional<text::Date> date = utc_date_of_seconds(stamps[i]);
    if (!date) continue;
    out.push_back({*date, *closes[i]});
  }
  return out;
}

std::vector<ChartClose> fetch_chart_closes(std::string_view base_url, std::string_view symbol,
                                           text::Date start, text::Date end,
                                           const ChartLimits& limits) {
  const Answer answer = get(chart_url(base_url, symbol, start, end), limits);
  // Redirects are not followed by the transfer, so a 3xx answer ends up here as refused too.
  if (answer.status < 200 || answer.status > 299) refused(answer);
  return parse_chart_closes(answer.body);
}

}  // namespace zarn::host::commands
