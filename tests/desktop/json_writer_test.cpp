#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/writer.hpp"

using zarn::host::json::Array;
using zarn::host::json::Object;
using zarn::host::json::Writer;
using Json = nlohmann::ordered_json;

namespace {

// The answers were written by the JSON library's dump; the writer must give
// the same bytes.
std::string reference(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct Probe {
  int id = 0;
  std::optional<std::string> name;
  std::vector<double> values;
};

void write(Writer& w, const Probe& p) {
  Object o(w);
  o.field("id", p.id).field("name", p.name).field("values", p.values);
}

}  // namespace

TEST(JsonWriter, NumbersAsTheLibraryWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> doubles = {
      0.0, -0.0, 1.0, 0.1, -2.5, 1e21, 1e15, 1e14, 123456.75, 1e-4, 1e-5, 5e-324, 1e+300,
      1.7976931348623157e308, 2.2250738585072014e-308, 0.3, 100.0, 1234567.891, -1e-7, 4.35,
      1.0 / 3,
      // the library's digits, not the shortest (3133965616700933e1)
      31339656167009328.0, 1.3800387928367434e-39};
  for (const double d : doubles) EXPECT_EQ(zarn::host::json::text(d), reference(Json(d))) << d;
  // Whole numbers take a shorter road; they must land on the same digits,
  // up to the last one the library writes without an exponent.
  std::mt19937_64 rng(7);
  std::vector<double> whole = {999999999999999.0, -999999999999999.0, 1e15 - 2, 9007199254740992.0};
  for (int i = -20000; i <= 20000; ++i) whole.push_back(i);
  for (int i = 0; i < 20000; ++i) {
    const double d = static_cast<double>(rng() % 1000000000000000);
    whole.push_back(i % 2 == 0 ? d : -d);
  }
  for (const double d : whole) ASSERT_EQ(zarn::host::json::text(d), reference(Json(d))) << d;
  // So do amounts in cents, and values a hair away from them.
  std::vector<double> cents = {0.01, 0.1, 0.05, 0.5, 9999999999999.99, 0.015, 2.675, 1e13 - 0.01};
  for (int i = 1; i <= 200000; ++i) cents.push_back(i / 100.0);
  for (int i = 0; i < 100000; ++i) {
    const double d = static_cast<double>(rng() % 1000000000000000) / 100;
    cents.push_back(i % 2 == 0 ? d : -d);
    cents.push_back(std::nextafter(d, 0.0));
    cents.push_back(std::nextafter(d, 1e300));
  }
  for (const double d : cents) ASSERT_EQ(zarn::host::json::text(d), reference(Json(d))) << d;
  for (const double d : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(zarn::host::json::text(d), "null");
  }

  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::uint64_t umax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(zarn::host::json::text(min), reference(Json(min)));
  EXPECT_EQ(zarn::host::json::text(umax), reference(Json(umax)));
  EXPECT_EQ(zarn::host::json::text(std::int32_t{-7}), "-7");
  EXPECT_EQ(zarn::host::json::text(true), "true");
}

TEST(JsonWriter, NumbersRepeatedInOneLongAnswer) {
  // Doubles the library has to work out (no whole numbers, no cents), each
  // coming back after others have taken its place among the recent ones,
  // in one answer that outgrows its first room many times over.
  std::mt19937_64 rng(3);
  std::vector<double> once;
  for (int i = 0; i < 3000; ++i) once.push_back(static_cast<double>(rng() % 1000000) / 7);
  std::vector<double> values;
  for (int round = 0; round < 3; ++round) {
    values.insert(values.end(), once.begin(), once.end());
    values.push_back(-once[round]);
  }
  EXPECT_EQ(zarn::host::json::text(values), reference(Json(values)));
}

TEST(JsonWriter, MovedFromAndTakenWritersStartEmpty) {
  const std::vector<std::string> long_list(100, "long enough to leave the first room");
  Writer first;
  first.value(long_list);
  Writer second(std::move(first));
  EXPECT_EQ(std::move(second).text(), reference(Json(long_list)));
  for (Writer* w : {&first, &second}) {
    w->value(std::vector<int>{1, 2});
    EXPECT_EQ(w->text(), "[1,2]");
  }
}

TEST(JsonWriter, StringsEscapedAndRepairedAsTheLibraryDoes) {
  const std::vector<std::string> cases = {
      "",
      "plain / text",
      "quote \" backslash \\",
      std::string("\b\f\n\r\t\x01\x1f\x7f", 8) + std::string(1, '\0'),
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // é € and a four-byte emoji
      "\xFF lone",                                  // no lead byte
      "\xC3( cut",                                  // a sequence broken by an ASCII byte
      "\xE2\x82",                                   // cut by the end of the text
      "\xE0\x80\x80",                               // overlong
      "\xED\xA0\x80",                               // surrogate
      "\xF4\x90\x80\x80",                           // above U+10FFFF
      "\xC0\xAF\xF8",
  };
  for (const std::string& s : cases) EXPECT_EQ(zarn::host::json::text(s), reference(Json(s))) << s;

  // Every byte value in every position the decoder can be in.
  std::mt19937 rng(11);
  const std::string alphabet = "a\"\\\n\x01\x80\xBF\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF\x90\xA0";
  for (int i = 0; i < 20000; ++i) {
    std::string s(rng() % 8, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    ASSERT_EQ(zarn::host::json::text(s), reference(Json(s))) << reference(Json(s));
  }
  // Plain text is checked eight bytes at a time, the last eight overlapping:
  // one byte that needs care at every position of texts of several lengths.
  for (const std::size_t size : {8, 13, 21, 24}) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const char c : alphabet) {
        std::string s(size, 'x');
        s[at] = c;
        ASSERT_EQ(zarn::host::json::text(s), reference(Json(s))) << reference(Json(s));
      }
    }
  }
}

TEST(JsonWriter, ContainersRecordsAndAbsentValues) {
  Writer w;
  {
    Object o(w);
    o.field("empty_object", Json::object().dump());  // a string that looks like JSON
    w.key("nested");
    {
      Array outer(w);
      { Object inner(w); }
      { Array inner(w); }
      w.value(std::vector<std::string>{});
    }
    o.field("absent", std::optional<double>());
    o.field("probes", std::vector<Probe>{{1, "a", {0.5}}, {2, std::nullopt, {}}});
    o.field("nan", std::optional<double>(std::numeric_limits<double>::quiet_NaN()));
  }
  Json expected = Json::object();
  expected["empty_object"] = "{}";
  expected["nested"] = Json::array({Json::object(), Json::array(), Json::array()});
  expected["absent"] = nullptr;
  expected["probes"] = Json::array({Json{{"id", 1}, {"name", "a"}, {"values", {0.5}}},
                                    Json{{"id", 2}, {"name", nullptr}, {"values", Json::array()}}});
  expected["nan"] = nullptr;
  EXPECT_EQ(w.text(), reference(expected));
}
