/*
 * Feeds parse_request texts of growing depth and broken JSON, and compares the refusal messages,
 * with an empty text standing for acceptance.
 */
#include "zarn/host/dispatch/request_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

using zarn::host::dispatch::kMaxNesting;
using zarn::host::dispatch::parse_request;

namespace {

// The brackets sit inside two objects, so the whole depth is levels + 2.
std::string nested(std::size_t levels) {
  return R"({"cmd":"get_sleeves","args":{"ignored":)" + std::string(levels, '[') +
         std::string(levels, ']') + "}}";
}

// Catches std::invalid_argument only, so the JSON library's own errors must arrive converted to
// it, with their message kept.
std::string refusal_of(const std::string& text) {
  try {
    parse_request(text);
    return "";
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
}

}  // namespace

// Nesting is refused where the reader meets it, whatever follows: the deepest
// real input (arguments, a list of records, a field) stays well within.
TEST(RequestText, NestingIsCappedAFewLevelsAboveAnyInput) {
  const std::string deepest_input =
      R"({"cmd":"update_market_data","args":{"updates":[{"symbol":"VTI","price":1}]}})";
  EXPECT_EQ(parse_request(deepest_input)["args"]["updates"][0]["symbol"], "VTI");
  // With a limit of 8, six brackets and two objects just fit; a seventh bracket makes nine levels
  // and is refused.
  EXPECT_EQ(refusal_of(nested(kMaxNesting - 2)), "");
  const std::string too_deep =
      "the request nests deeper than 8 levels, more than any command reads";
  EXPECT_EQ(refusal_of(nested(kMaxNesting - 1)), too_deep);
  EXPECT_EQ(refusal_of(nested(5'000'000)), too_deep);
  EXPECT_TRUE(refusal_of(R"({"cmd":)").starts_with("[json.exception.parse_error"));
  // The number is well formed but too large for a double.
  EXPECT_TRUE(refusal_of(R"({"n":1e400})").starts_with("[json.exception.out_of_range"));
}
