// Every read command's answer on a generated portfolio, compared with the
// answers recorded in answers.txt, so that work on speed cannot change what a
// screen shows. Answers are compared as parsed values: structure, keys and
// texts exactly, numbers within a relative 1e-12, since SQLite releases add
// up a column's doubles with different rounding. After a deliberate change of
// an answer, `cmake --build build --target record_answers` writes the file again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "answers.hpp"

namespace {

using Json = nlohmann::ordered_json;

struct Answer {
  std::string call;
  std::string text;
};

// Where `got` first differs from `want`, as a JSON pointer and the two
// values; empty when they agree.
std::string first_difference(const Json& want, const Json& got, const std::string& at = "") {
  const auto shown = [&] {
    return (at.empty() ? "/" : at) + ": " + want.dump() + " -> " + got.dump();
  };
  if (want.is_number() && got.is_number()) {
    const double w = want.get<double>();
    const double g = got.get<double>();
    const bool close = std::abs(w - g) <= 1e-12 * std::max(std::abs(w), std::abs(g));
    return close ? "" : shown();
  }
  if (want.type() != got.type() || want.size() != got.size()) return shown();
  if (want.is_object()) {
    for (auto w = want.begin(), g = got.begin(); w != want.end(); ++w, ++g) {
      if (w.key() != g.key()) return shown();
      if (auto d = first_difference(*w, *g, at + "/" + w.key()); !d.empty()) return d;
    }
    return "";
  }
  if (want.is_array()) {
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (auto d = first_difference(want[i], got[i], at + "/" + std::to_string(i)); !d.empty()) {
        return d;
      }
    }
    return "";
  }
  return want == got ? "" : shown();
}

// The calls and their answers of an answers text: each call's line, its
// answer's line and a blank one.
std::vector<Answer> answers_of(const std::string& text) {
  std::istringstream lines(text);
  std::vector<Answer> out;
  Answer a;
  std::string blank;
  while (std::getline(lines, a.call) && std::getline(lines, a.text)) {
    out.push_back(a);
    std::getline(lines, blank);
  }
  return out;
}

TEST(AnswersUnchanged, EveryReadCommandAnswersAsRecorded) {
  std::ifstream in(ZARN_ANSWERS_FILE, std::ios::binary);
  ASSERT_TRUE(in) << "no recorded answers at " ZARN_ANSWERS_FILE;
  const std::vector<Answer> want = answers_of({std::istreambuf_iterator<char>(in), {}});
  const std::vector<Answer> got = answers_of(zarn::testing::small_portfolio_answers());
  ASSERT_EQ(got.size(), want.size()) << "calls recorded and made differ in number";
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].call, want[i].call);
    // A rejection's text is no JSON: it is compared as it stands. Keys keep
    // their order.
    const auto recorded_value = Json::parse(want[i].text, nullptr, false);
    if (recorded_value.is_discarded()) {
      EXPECT_EQ(got[i].text, want[i].text) << want[i].call;
      continue;
    }
    const auto value = Json::parse(got[i].text, nullptr, false);
    EXPECT_EQ(first_difference(recorded_value, value), "") << want[i].call;
  }
}

}  // namespace
