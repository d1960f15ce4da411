/*
 * Checks how Args turns a JSON payload into typed values, and the exact text of the Rejection it
 * throws when it cannot. An Args is built from a command name, the declared keys, a pointer to the
 * payload and an AppContext, and the keys are then read in declared order. The payload and key
 * list have to outlive the reads, which is why the tests keep them in locals or finish reading
 * within one expression. Refusals are covered by a table of cases, accepted forms by direct reads,
 * and the size limits by pairs of payloads at the limit and one past it.
 */
#include "zarn/host/dispatch/args.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <tuple>

#include "zarn/host/app_context.hpp"

using namespace zarn::host;
using dispatch::Args;
using dispatch::Json;

namespace {

// A small record for the struct decoder. Its type name and its count of four fields both appear in
// the expected rejection texts, so renaming it or adding a field changes those texts.
struct TestLeg {
  std::int64_t transaction_id = 0;
  std::string role;
  double amount = 0;
  // The initializer is the value a record keeps when kind is not sent, since the field is declared
  // as defaulted below.
  std::string kind = "security";
};

// The order here is the order of elements when a record is sent as an array: [3,"source",7] gives
// transaction_id 3, role source and amount 7. The defaulted field stands last, so an array may
// stop before it; three elements are enough, two are refused.
constexpr auto fields(json::Of<TestLeg>) {
  return std::tuple{
      json::field("transaction_id", &TestLeg::transaction_id),
      json::field("role", &TestLeg::role),
      json::field("amount", &TestLeg::amount),
      json::defaulted("kind", &TestLeg::kind),
  };
}

// One refused read: the call as it arrives, the single read made on it, and the full text expected
// from the rejection.
struct Case {
  const char* command;
  // Declared keys of the command. Each case lists just the key it reads, so the order check does
  // not interfere.
  std::vector<std::string> keys;
  const char* payload;  // nullptr: a bytes payload
  std::function<void(Args&)> read;
  const char* rejection;
};

// The returned function keeps only the pointer, so the key must outlive it; the callers pass
// string literals. The value read is dropped, because these readers are used for whether they
// throw.
std::function<void(Args&)> read_text(const char* k) {
  return [k](Args& a) { a.text(k); };
}
std::function<void(Args&)> read_i32(const char* k) {
  return [k](Args& a) { a.opt_i32(k); };
}
std::function<void(Args&)> read_i64(const char* k) {
  return [k](Args& a) { a.opt_i64(k); };
}
const std::function<void(Args&)> read_source = [](Args& a) { a.source(); };
// The array and object forms of a record go through this same read, so the cases differ only in
// their payload.
const std::function<void(Args&)> read_leg = [](Args& a) { a.record<TestLeg>("input"); };
const std::function<void(Args&)> read_legs = [](Args& a) { a.record_list<TestLeg>("legs"); };

TEST(Args, RejectionTexts) {
  // The cases separate a wrong type from a value out of range. For i32, 7.5 and 1e3 are both
  // refused as floating point, even though 1000 is whole, while 2147483648 is an integer one past
  // the maximum and is called an invalid value. The i64 cases follow the same split:
  // 9223372036854775808 is an integer out of range, 1e20 a float. An absent key and an explicit
  // null also get different texts.
  const std::vector<Case> cases = {
      {"fetch_current_price",
       {"symbol"},
       "{}",
       read_text("symbol"),
       "invalid args `symbol` for command `fetch_current_price`: command fetch_current_price "
       "missing required key symbol"},
      {"fetch_current_price",
       {"symbol"},
       R"({"symbol":null})",
       read_text("symbol"),
       "invalid args `symbol` for command `fetch_current_price`: invalid type: null, expected a "
       "string"},
      {"fetch_current_price",
       {"symbol"},
       "[\"AAPL\"]",
       read_text("symbol"),
       "invalid args `symbol` for command `fetch_current_price`: command fetch_current_price "
       "missing required key symbol"},
      {"fetch_current_price",
       {"symbol"},
       nullptr,
       read_text("symbol"),
       "invalid args `symbol` for command `fetch_current_price`: command fetch_current_price "
       "expected a value for key symbol but the IPC call used a bytes payload"},
      {"get_portfolio_history",
       {"days"},
       R"({"days":7.5})",
       read_i32("days"),
       "invalid args `days` for command `get_portfolio_history`: invalid type: floating point "
       "`7.5`, expected i32"},
      {"get_portfolio_history",
       {"days"},
       R"({"days":1e3})",
       read_i32("days"),
       "invalid args `days` for command `get_portfolio_history`: invalid type: floating point "
       "`1000.0`, expected i32"},
      {"get_portfolio_history",
       {"days"},
       R"({"days":2147483648})",
       read_i32("days"),
       "invalid args `days` for command `get_portfolio_history`: invalid value: integer "
       "`2147483648`, expected i32"},
      {"get_portfolio_history",
       {"days"},
       R"({"days":-2147483649})",
       read_i32("days"),
       "invalid args `days` for command `get_portfolio_history`: invalid value: integer "
       "`-2147483649`, expected i32"},
      {"get_portfolio_history",
       {"days"},
       R"({"days":[7]})",
       read_i32("days"),
       "invalid args `days` for command `get_portfolio_history`: invalid type: sequence, "
       "expected i32"},
      {"propose_allocation_decisions",
       {"lookbackDays"},
       R"({"lookbackDays":"365"})",
       read_i64("lookbackDays"),
       "invalid args `lookbackDays` for command `propose_allocation_decisions`: invalid type: "
       "string \"365\", expected i64"},
      {"propose_allocation_decisions",
       {"lookbackDays"},
       R"({"lookbackDays":9223372036854775808})",
       read_i64("lookbackDays"),
       "invalid args `lookbackDays` for command `propose_allocation_decisions`: invalid value: "
       "integer `9223372036854775808`, expected i64"},
      {"propose_allocation_decisions",
       {"lookbackDays"},
       R"({"lookbackDays":1e20})",
       read_i64("lookbackDays"),
       "invalid args `lookbackDays` for command `propose_allocation_decisions`: invalid type: "
       "floating point `1e20`, expected i64"},
      {"get_portfolio_data",
       {"source"},
       R"({"source":"demo"})",
       read_source,
       "invalid args `source` for command `get_portfolio_data`: unknown variant `demo`, "
       "expected `Demo` or `Portfolio`"},
      {"get_portfolio_data",
       {"source"},
       R"({"source":1})",
       read_source,
       "invalid args `source` for command `get_portfolio_data`: invalid type: integer `1`, "
       "expected string or map"},
      {"add_manual_cash_flow",
       {"amount"},
       R"({"amount":true})",
       [](Args& a) { a.number("amount"); },
       "invalid args `amount` for command `add_manual_cash_flow`: invalid type: boolean `true`, "
       "expected f64"},
      {"toggle_cash_flow_performance",
       {"included"},
       R"({"included":"yes"})",
       [](Args& a) { a.boolean("included"); },
       "invalid args `included` for command `toggle_cash_flow_performance`: invalid type: string "
       "\"yes\", expected a boolean"},
      {"import_fidelity_csvs",
       {"csvPaths"},
       R"({"csvPaths":"a.csv"})",
       [](Args& a) { a.text_list("csvPaths"); },
       "invalid args `csvPaths` for command `import_fidelity_csvs`: invalid type: string "
       "\"a.csv\", expected a sequence"},
      {"import_fidelity_csvs",
       {"csvPaths"},
       R"({"csvPaths":["a.csv",2]})",
       [](Args& a) { a.text_list("csvPaths"); },
       "invalid args `csvPaths` for command `import_fidelity_csvs`: invalid type: integer `2`, "
       "expected a string"},
      {"confirm",
       {"input"},
       R"({"input":[1,"source"]})",
       read_leg,
       "invalid args `input` for command `confirm`: invalid length 2, expected struct TestLeg "
       "with 4 elements"},
      {"confirm",
       {"input"},
       R"({"input":[1,"source",2.5,"cash","extra"]})",
       read_leg,
       "invalid args `input` for command `confirm`: invalid length 5, expected fewer elements "
       "in array"},
      {"confirm",
       {"input"},
       R"({"input":{"transaction_id":1,"amount":2}})",
       read_leg,
       "invalid args `input` for command `confirm`: missing field `role`"},
      // A type error is found before a missing field, as the whole object is read first.
      {"confirm",
       {"input"},
       R"({"input":{"transaction_id":1,"amount":"2"}})",
       read_leg,
       "invalid args `input` for command `confirm`: invalid type: string \"2\", expected f64"},
      {"confirm",
       {"input"},
       R"({"input":"x\"y"})",
       read_leg,
       "invalid args `input` for command `confirm`: invalid type: string \"x\\\"y\", expected "
       "struct TestLeg"},
      {"confirm",
       {"legs"},
       R"({"legs":{}})",
       read_legs,
       "invalid args `legs` for command `confirm`: invalid type: map, expected a sequence"},
      {"confirm",
       {"legs"},
       R"({"legs":[[1,"a",2],{"transaction_id":1.5}]})",
       read_legs,
       "invalid args `legs` for command `confirm`: invalid type: floating point `1.5`, expected "
       "i64"},
      {"init_database",
       {"source"},
       "{}",
       [](Args& a) { a.conn_mgr(); },
       "state not managed for field `connMgr` on command `init_database`. You must call "
       "`.manage()` before using this command"},
  };
  // The context is left as constructed, with no connection manager in it; the init_database case
  // at the end of the table depends on that.
  AppContext app;
  for (const Case& c : cases) {
    // Names the failing case by its payload, as many cases share a command. A null pointer cannot
    // be streamed as text, so bytes payloads get a label.
    SCOPED_TRACE(c.payload ? c.payload : "<bytes>");
    // An empty optional stands for a bytes payload, which differs from a JSON null. The parsed
    // value lives in this local because Args is given only its address.
    const std::optional<Json> payload =
        c.payload ? std::optional(Json::parse(c.payload)) : std::nullopt;
    Args args(c.command, c.keys, payload ? &*payload : nullptr, app);
    try {
      c.read(args);
      // Reached only when the read returned. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "accepted";
    } catch (const dispatch::Rejection& e) {
      EXPECT_EQ(std::string(e.what()), c.rejection);
    }
  }
}

// Passes on the address of the payload and a reference to the keys, so neither may be a temporary
// that dies before the last read.
Args args_over(const Json& payload, const std::vector<std::string>& keys, AppContext& app) {
  return Args("cmd", keys, &payload, app);
}

TEST(Args, AcceptedValues) {
  AppContext app;
  // The reads below follow this order.
  const std::vector<std::string> keys = {"amount", "lookbackDays", "days", "name", "source"};
  // 3000000000 does not fit in 32 bits, so it shows that opt_i64 keeps the full width. The name
  // key is left out and days is null, the two ways an optional value can be missing. connMgr is
  // not among the declared keys and its value is ignored.
  const Json sent = Json::parse(
      R"({"amount":100,"lookbackDays":3000000000,"days":null,"source":"Demo","connMgr":5})");
  Args a = args_over(sent, keys, app);
  // An integer is accepted where a double is wanted; the reverse is refused, as the table above
  // shows.
  const double amount = a.number("amount");
  EXPECT_EQ(amount, 100.0);
  EXPECT_EQ(a.opt_i64("lookbackDays"), 3000000000);
  EXPECT_EQ(a.opt_i32("days"), std::nullopt);
  EXPECT_EQ(a.opt_text("name"), std::nullopt);
  EXPECT_EQ(a.source(), DataSource::Demo);

  for (const char* text : {R"({})", R"({"source":null})"}) {
    const Json p = Json::parse(text);
    // The braced key list is a temporary that lasts to the end of this full expression, so
    // source() has to be called within it. Storing the Args first would leave it with a dead list.
    EXPECT_EQ(args_over(p, {"source"}, app).source(), std::nullopt) << text;
  }
  // A variant may be sent as its bare name or as a map from that name to null.
  for (const char* text : {R"({"source":"Portfolio"})", R"({"source":{"Portfolio":null}})"}) {
    const Json p = Json::parse(text);
    EXPECT_EQ(args_over(p, {"source"}, app).source(), DataSource::Portfolio) << text;
  }
}

TEST(Args, RecordsAsObjectOrArray) {
  AppContext app;
  // The object has its keys out of order, an unknown zzz and no kind; the array stops after three
  // elements. Both must give the same record.
  for (const char* text : {R"({"input":{"role":"source","zzz":1,"amount":7,"transaction_id":3}})",
                           R"({"input":[3,"source",7]})"}) {
    const Json p = Json::parse(text);
    // The record is held by value, so it stays usable after the temporary Args and key list are
    // gone.
    const TestLeg leg = args_over(p, {"input"}, app).record<TestLeg>("input");
    EXPECT_EQ(leg.transaction_id, 3) << text;
    EXPECT_EQ(leg.role, "source");
    EXPECT_EQ(leg.amount, 7.0);
    EXPECT_EQ(leg.kind, "security");
  }
}

// Every text on the wire, whether an argument, a list element or a record
// field, goes through one length check.
TEST(Args, TextsAboveTheLimitAreRefused) {
  AppContext app;
  // Exactly at the limit, with too_long one byte over, so a comparison off by one in either
  // direction fails the test.
  const std::string longest(dispatch::decode::kMaxTextBytes, 'x');
  const std::string too_long = longest + "x";
  // One reason is expected from all four readers; only the key in front of it differs.
  const std::string why = fmt::format("invalid length {}, expected a string of at most {} bytes",
                                      too_long.size(), longest.size());
  const std::vector<std::pair<std::string, std::function<void(Args&)>>> readers = {
      {"name", [](Args& a) { a.text("name"); }},
      {"name", [](Args& a) { a.opt_text("name"); }},
      {"csvPaths", [](Args& a) { a.text_list("csvPaths"); }},
      {"input", [](Args& a) { a.record<TestLeg>("input"); }},
  };
  // Puts the text where the reader of that key will meet it. In csvPaths it is the second element,
  // so a check of the first alone would not pass. The nested braces matter: a list whose elements
  // are all pairs starting with a string becomes a JSON object, and other lists become arrays.
  const auto payload = [](const std::string& key, const std::string& text) {
    if (key == "csvPaths") return Json{{key, {"a.csv", text}}};
    if (key == "input") return Json{{key, {{"transaction_id", 1}, {"role", text}, {"amount", 2}}}};
    return Json{{key, text}};
  };
  for (const auto& [key, read] : readers) {
    SCOPED_TRACE(key);
    const std::vector<std::string> keys = {key};
    const Json fits = payload(key, longest);
    // Accepted and refused payloads each get their own Args, so the second read does not start
    // from the state the first one left.
    Args accepted = args_over(fits, keys, app);
    EXPECT_NO_THROW(read(accepted));
    const Json over = payload(key, too_long);
    Args refused = args_over(over, keys, app);
    try {
      read(refused);
      ADD_FAILURE() << "accepted";
    } catch (const dispatch::Rejection& e) {
      EXPECT_EQ(std::string(e.what()), "invalid args `" + key + "` for command `cmd`: " + why);
    }
  }
}

// Every list on the wire, of texts or of records, is measured before any of
// its elements is read.
TEST(Args, ListsAboveTheLimitAreRefused) {
  AppContext app;
  const std::size_t longest = dispatch::decode::kMaxListLength;
  const std::string why = fmt::format(
      "invalid length {}, expected a sequence of at most {} elements", longest + 1, longest);
  // A valid record with kind left out, so that the list at the limit is accepted on its contents
  // as well as its length.
  const Json leg = {{"transaction_id", 1}, {"role", "sell"}, {"amount", 2}};
  // The list of texts and the list of records are decoded by different methods, and both have to
  // apply the same limit with the same wording.
  const std::vector<std::tuple<std::string, Json, std::function<void(Args&)>>> readers = {
      {"csvPaths", "a.csv", [](Args& a) { a.text_list("csvPaths"); }},
      {"legs", leg, read_legs},
  };
  for (const auto& [key, element, read] : readers) {
    SCOPED_TRACE(key);
    const std::vector<std::string> keys = {key};
    // The parentheses make a vector of that many copies; braces would make a vector of two
    // elements, the number and the element.
    const Json fits = {{key, Json(std::vector<Json>(longest, element))}};
    Args accepted = args_over(fits, keys, app);
    EXPECT_NO_THROW(read(accepted));
    // The element past the limit is not even of the right type: the length
    // is what refuses it.
    Json over = fits;
    over[key].push_back(nullptr);
    Args refused = args_over(over, keys, app);
    try {
      read(refused);
      ADD_FAILURE() << "accepted";
    } catch (const dispatch::Rejection& e) {
      EXPECT_EQ(std::string(e.what()), "invalid args `" + key + "` for command `cmd`: " + why);
    }
  }
}

// The key list of the table is what the table test checks, so a body that
// reads keys in another order fails loudly.
TEST(Args, KeysAreReadInDeclaredOrder) {
  AppContext app;
  const Json p = Json::parse(R"({"a":"x","b":"y"})");
  const std::vector<std::string> keys = {"a", "b"};  // outlives the decoder's view of it
  Args a = args_over(p, keys, app);
  // The payload holds a string under b, so the value itself gives no cause to throw. The read
  // fails because a is declared first and has not been read.
  EXPECT_THROW(a.text("b"), std::logic_error);
}

}  // namespace
