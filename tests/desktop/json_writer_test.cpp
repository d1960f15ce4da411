#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarn/host/json/writer.hpp"

using zarn::host::json::Array;
using zarn::host::json::Object;
using zarn::host::json::Writer;
using Json = nlohmann::ordered_json;

namespace {

// Strings, whole numbers and cents are written as the JSON library's dump
// writes them.
std::string reference(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct Probe {
  int id = 0;
  std::optional<std::string> name;
  std::vector<double> values;
};

constexpr auto fields(zarn::host::json::Of<Probe>) {
  return std::tuple{
      zarn::host::json::field("id", &Probe::id),
      zarn::host::json::field("name", &Probe::name),
      zarn::host::json::field("values", &Probe::values),
  };
}

}  // namespace

TEST(JsonWriter, NumbersInTheirShortestForm) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {100000.0, "100000.0"},
      {1234567.891, "1234567.891"},
      {1e-4, "0.0001"},
      {-1.5e-4, "-0.00015"},
      {1e-5, "1e-05"},
      {1e15, "1e+15"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {4.35, "4.35"},
      {0.05, "0.05"},
      {-12.3, "-12.3"},
      {2.675, "2.675"},
      {9999999999999.99, "9999999999999.99"},
      {1.0 / 3, "0.3333333333333333"},
      {999999999999999.0, "999999999999999.0"},
      {1e21, "1e+21"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      // fewer digits than the JSON library's own conversion writes
      {31339656167009328.0, "3.133965616700933e+16"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(zarn::host::json::text(value), text);
  for (const double d :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(zarn::host::json::text(d), "null");
  }

  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::uint64_t umax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(zarn::host::json::text(min), "-9223372036854775808");
  EXPECT_EQ(zarn::host::json::text(umax), "18446744073709551615");
  EXPECT_EQ(zarn::host::json::text(std::int32_t{-7}), "-7");
  EXPECT_EQ(zarn::host::json::text(true), "true");
}

TEST(JsonWriter, EveryFiniteDoubleReadsBackTheSame) {
  // Random bit patterns reach every exponent; cents and whole numbers are
  // what the answers hold most.
  std::mt19937_64 rng(7);
  std::vector<double> values;
  while (values.size() < 20000) {
    const double d = std::bit_cast<double>(rng());
    if (std::isfinite(d)) values.push_back(d);
  }
  for (int i = 0; i < 20000; ++i) {
    const double cents = static_cast<double>(rng() % 1000000000000000) / 100;
    const double v = i % 2 == 0 ? cents : -std::floor(cents);
    values.push_back(v);
    // their digits are the JSON library's too
    ASSERT_EQ(zarn::host::json::text(v), reference(Json(v)));
  }
  // One long answer: its room is outgrown many times over.
  const Json parsed = Json::parse(zarn::host::json::text(values));
  ASSERT_EQ(parsed.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(parsed[i].get<double>()),
              std::bit_cast<std::uint64_t>(values[i]))
        << values[i];
  }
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
      {
        Object inner(w);
      }
      {
        Array inner(w);
      }
      w.value(std::vector<std::string>{});
    }
    o.field("absent", std::optional<double>());
    o.field("probes", std::vector<Probe>{{1, "a", {0.5}}, {2, std::nullopt, {}}});
    o.field("nan", std::optional<double>(std::numeric_limits<double>::quiet_NaN()));
    o.field("pairs", std::vector<std::pair<std::string, int>>{{"a", 1}});
  }
  Json expected = Json::object();
  expected["empty_object"] = "{}";
  expected["nested"] = Json::array({Json::object(), Json::array(), Json::array()});
  expected["absent"] = nullptr;
  expected["probes"] = Json::array({Json{{"id", 1}, {"name", "a"}, {"values", {0.5}}},
                                    Json{{"id", 2}, {"name", nullptr}, {"values", Json::array()}}});
  expected["nan"] = nullptr;
  expected["pairs"] = Json::array({Json::array({"a", 1})});
  EXPECT_EQ(w.text(), reference(expected));
}
