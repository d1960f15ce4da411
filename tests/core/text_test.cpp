/*
 * Pins the text helpers to exact results: trimming and case mapping by Unicode rules, dates,
 * numbers, and the fingerprint of a source text. The parsers return an empty optional for input
 * they refuse, so the tables mix accepted and refused texts. No test here shares state with
 * another.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "zarn/core/fingerprint.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

using namespace zarn;

TEST(Unicode, TrimUsesWhiteSpaceProperty) {
  EXPECT_EQ(text::trim("  abc \t\n"), "abc");
  EXPECT_EQ(text::trim("\u00a0\u2003x y\u3000"), "x y");  // no-break, em and ideographic spaces
  EXPECT_EQ(text::trim("\u200bx"), "\u200bx");            // zero width space is not White_Space
  EXPECT_EQ(text::trim("   "), "");
}

TEST(Unicode, FullCaseMapping) {
  // Full mapping may change the length: the one letter ß becomes SS.
  EXPECT_EQ(text::to_upper("straße spaxx"), "STRASSE SPAXX");
  EXPECT_EQ(text::to_lower("ÉTÉ"), "été");
  EXPECT_TRUE(text::equal_ignore_case_trimmed(" Bonds ", "bonds"));
  EXPECT_FALSE(text::equal_ignore_case_trimmed("Bond", "Bonds"));
}

TEST(Dates, StrictParseAndFormat) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // Month and day may have one digit and are padded on output, but the year needs four.
  // Surrounding blanks are refused, as are days the calendar lacks: 2024 is a leap year, 2023 is
  // not.
  const Case cases[] = {
      {"2024-01-05", "2024-01-05"}, {"2024-1-5", "2024-01-05"}, {"2024-02-29", "2024-02-29"},
      {"2023-02-29", nullptr},      {"2024-13-01", nullptr},    {"20240105", nullptr},
      {"2024-01-05 ", nullptr},     {"24-01-05", nullptr},      {"", nullptr},
      {"2024-01-x5", nullptr},      {"2026-02-30", nullptr},    {"2026-04-31", nullptr},
      {"2026-00-10", nullptr},      {"2026-01-00", nullptr}};
  for (const Case& c : cases) {
    const auto d = text::parse_date(c.in);
    if (c.out == nullptr) {
      EXPECT_FALSE(d.has_value()) << c.in;
    } else {
      ASSERT_TRUE(d.has_value()) << c.in;
      EXPECT_EQ(text::format_date(*d), c.out);
    }
  }
}

TEST(Dates, Arithmetic) {
  const auto a = *text::parse_date("2024-01-01");
  const auto b = *text::parse_date("2024-03-01");
  // 2024 is a leap year: 31 days of January and 29 of February make 60.
  EXPECT_EQ(text::days_between(a, b), 60);
  EXPECT_EQ(text::format_date(text::add_days(b, -1)), "2024-02-29");
  const auto t = std::chrono::sys_days(a) + std::chrono::hours(10) + std::chrono::seconds(5);
  // A whole second has no fraction; otherwise it is written with 3, 6 or 9 digits, the fewest of
  // these that lose nothing.
  EXPECT_EQ(text::rfc3339_utc(t), "2024-01-01T10:00:05+00:00");
  EXPECT_EQ(text::rfc3339_utc(t + std::chrono::milliseconds(120)), "2024-01-01T10:00:05.120+00:00");
  EXPECT_EQ(text::rfc3339_utc(t + std::chrono::microseconds(1)),
            "2024-01-01T10:00:05.000001+00:00");
  EXPECT_EQ(text::rfc3339_utc(t + std::chrono::nanoseconds(123456789)),
            "2024-01-01T10:00:05.123456789+00:00");
}

TEST(Numbers, ParseIsLocaleFreeAndWhole) {
  EXPECT_EQ(text::parse_f64("1234.5"), 1234.5);
  EXPECT_EQ(text::parse_f64("+2"), 2.0);
  EXPECT_EQ(text::parse_f64("-0.25"), -0.25);
  EXPECT_EQ(text::parse_f64("1e3"), 1000.0);
  EXPECT_EQ(text::parse_f64(".5"), 0.5);
  // This is a subnormal double and still accepted; 1e-400 below is too small for any double and is
  // refused rather than read as 0.
  EXPECT_EQ(text::parse_f64("1e-310"), 1e-310);
  EXPECT_FALSE(text::parse_f64("inf").has_value());
  EXPECT_FALSE(text::parse_f64("nan(1)").has_value());
  EXPECT_FALSE(text::parse_f64("1e400").has_value());
  EXPECT_FALSE(text::parse_f64("1e-400").has_value());
  EXPECT_FALSE(text::parse_f64("1,5").has_value());
  EXPECT_FALSE(text::parse_f64("12abc").has_value());
  EXPECT_FALSE(text::parse_f64("").has_value());
  EXPECT_FALSE(text::parse_f64("--1").has_value());
}

TEST(Numbers, Format) {
  EXPECT_EQ(text::format_f64(100.0), "100");
  EXPECT_EQ(text::format_f64(0.1), "0.1");
  EXPECT_EQ(text::format_f64(-4.2), "-4.2");
  // Plain decimal digits even for very small and very large values, never an exponent.
  EXPECT_EQ(text::format_f64(1e-7), "0.0000001");
  EXPECT_EQ(text::format_f64(1e21), "1000000000000000000000");
  EXPECT_EQ(text::format_fixed(2500.0, 2), "2500.00");
  EXPECT_EQ(text::format_fixed(-4.199, 2), "-4.20");
}

// A change to the function would give the same text another fingerprint, so one computed earlier
// would no longer match. Empty text has a fingerprint too.
TEST(Fingerprint, GoldenValues) {
  EXPECT_EQ(source_fingerprint("manual|2024-02-01|deposit|2500.00|"), "4dc282e9d6beee62");
  EXPECT_EQ(source_fingerprint(""), "30406ea523c53def");
  EXPECT_EQ(source_fingerprint(
                "Z1234|2024-01-08|ELECTRONIC FUNDS TRANSFER RECEIVED|No Description|500.00"),
            "545c35ef69bd967c");
}
