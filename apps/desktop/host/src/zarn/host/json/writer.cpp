#include "zarn/host/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "zarn/core/text/unicode.hpp"

namespace zarn::host::json {

namespace {

// "-2.2250738585072014e-308" and a ".0" fit with room to spare.
constexpr std::size_t kLongestDouble = 32;

// 0: copied as it is; 1: escaped; 2: starts a multi-byte sequence (or is no UTF-8).
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] = 1;
  classes['"'] = 1;
  classes['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) classes[c] = 2;
  return classes;
}();

// The escape of `c` at `p`, at most six bytes; returns its end.
char* write_escape(char* p, unsigned char c) {
  const auto two = [p](char second) {
    p[0] = '\\';
    p[1] = second;
    return p + 2;
  };
  switch (c) {
    case '"':
      return two('"');
    case '\\':
      return two('\\');
    case '\b':
      return two('b');
    case '\f':
      return two('f');
    case '\n':
      return two('n');
    case '\r':
      return two('r');
    case '\t':
      return two('t');
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      std::memcpy(p, "\\u00", 4);
      p[4] = kHex[c >> 4];
      p[5] = kHex[c & 0xF];
      return p + 6;
    }
  }
}

// True when none of the eight bytes at `p` is a control byte, a quote, a
// backslash or has its high bit set.
bool is_plain_word(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  std::uint64_t x = 0;
  std::memcpy(&x, p, 8);
  // With no high bit set, a byte below 0x20 or equal to the quote or the
  // backslash is what sets one in these differences.
  const std::uint64_t flags =
      x | (x - kOnes * 0x20) | ((x ^ (kOnes * '"')) - kOnes) | ((x ^ (kOnes * '\\')) - kOnes);
  return (flags & kHigh) == 0;
}

// True when no byte of `s` needs escaping or checking: eight bytes at a time,
// the last eight overlapping the word before them. Most texts are plain, and
// the largest answers are mostly texts: checked byte by byte, they take a
// twentieth longer.
bool is_plain(std::string_view s) {
  if (s.size() < 8) {
    return std::ranges::all_of(
        s, [](char c) { return kByteClass[static_cast<unsigned char>(c)] == 0; });
  }
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    if (!is_plain_word(s.data() + i)) return false;
  }
  return i == s.size() || is_plain_word(s.data() + s.size() - 8);
}

char* copy(std::string_view s, char* p) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// Most doubles in the answers are whole numbers or amounts in cents, whose
// shortest digits are those of the number or the cents: below 10^15, no
// other decimal of at most fifteen digits reads back as the same double.
// Written as such here, they skip the general conversion, which costs
// several times as much (without this road the proposal scan's answer takes
// 1.7 ms longer). Returns null for any other double.
char* write_whole_or_cents(char* p, double v) {
  if (v == 0 && std::signbit(v)) return nullptr;
  const double a = std::abs(v);
  if (a < 1e15 && std::trunc(a) == a) {
    if (v < 0) *p++ = '-';
    return copy(".0", std::to_chars(p, p + 15, static_cast<std::uint64_t>(a)).ptr);
  }
  if (a >= 1e13) return nullptr;
  const auto cents = static_cast<std::uint64_t>(a * 100 + 0.5);
  if (static_cast<double>(cents) / 100 != a) return nullptr;
  if (v < 0) *p++ = '-';
  p = std::to_chars(p, p + 13, cents / 100).ptr;
  *p++ = '.';
  const auto hundredths = static_cast<char>(cents % 100);
  *p++ = static_cast<char>('0' + hundredths / 10);
  if (hundredths % 10 != 0) *p++ = static_cast<char>('0' + hundredths % 10);
  return p;
}

// The shortest digits that read back as `v`, laid out as the JSON library
// lays out its own: plain from 0.000d… up to fifteen digits before the
// point, a whole number with ".0"; otherwise d.ddde±XX.
char* write_double(char* p, double v) {
  std::array<char, kLongestDouble> text{};
  const char* const begin = text.data();
  const char* const end =
      std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific).ptr;
  const char* const e = std::find(begin, end, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  const int point = exponent + 1;  // digits before the point
  if (point > 15 || point <= -4) return copy(std::string_view(begin, end), p);

  const char* c = begin;
  if (*c == '-') *p++ = *c++;
  std::array<char, 17> digits{};  // without their point
  int count = 0;
  for (; c != e; ++c) {
    if (*c != '.') digits[count++] = *c;
  }
  const auto put = [&digits](char* at, int from, int to) {
    return copy(std::string_view(digits.data() + from, digits.data() + to), at);
  };
  if (point <= 0) {
    p = std::fill_n(copy("0.", p), -point, '0');
    return put(p, 0, count);
  }
  if (count <= point) return copy(".0", std::fill_n(put(p, 0, count), point - count, '0'));
  p = put(p, 0, point);
  *p++ = '.';
  return put(p, point, count);
}

}  // namespace

Writer::Writer() = default;
Writer::~Writer() = default;
// What is moved from is left empty: its length must not outlast its text.
Writer::Writer(Writer&& other) noexcept
    : out_(std::exchange(other.out_, {})),
      used_(std::exchange(other.used_, 0)),
      after_value_(std::exchange(other.after_value_, false)) {}

Writer& Writer::operator=(Writer&& other) noexcept {
  out_ = std::exchange(other.out_, {});
  used_ = std::exchange(other.used_, 0);
  after_value_ = std::exchange(other.after_value_, false);
  return *this;
}

void Writer::append(std::string_view s) {
  extend(s.size(), [s](char* p) { return copy(s, p); });
}

void Writer::grow(std::size_t bytes) {
  const std::size_t size = std::max({out_.size() * 2, used_ + bytes, std::size_t{64}});
  // What lies beyond the text is room, never read: it need not be cleared.
  out_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
}

void Writer::separate() {
  emit(0, [](char* p) { return p; });
}

void Writer::null() {
  emit(4, [](char* p) { return copy("null", p); });
  after_value_ = true;
}

void Writer::boolean(bool v) {
  emit(5, [v](char* p) { return copy(v ? "true" : "false", p); });
  after_value_ = true;
}

void Writer::integer(std::int64_t v) {
  emit(20, [v](char* p) { return std::to_chars(p, p + 20, v).ptr; });
  after_value_ = true;
}

void Writer::integer(std::uint64_t v) {
  emit(20, [v](char* p) { return std::to_chars(p, p + 20, v).ptr; });
  after_value_ = true;
}

void Writer::number(double v) {
  if (!std::isfinite(v)) {
    null();
    return;
  }
  emit(kLongestDouble, [v](char* p) {
    char* const end = write_whole_or_cents(p, v);
    return end != nullptr ? end : write_double(p, v);
  });
  after_value_ = true;
}

void Writer::string(std::string_view s) {
  if (is_plain(s)) {
    emit(s.size() + 2, [s](char* p) {
      *p++ = '"';
      p = copy(s, p);
      *p++ = '"';
      return p;
    });
  } else {
    escaped(s);
  }
  after_value_ = true;
}

void Writer::escaped(std::string_view s) {
  separate();
  append("\"");
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::uint8_t kind = kByteClass[c];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 2) {
      // A broken sequence becomes one U+FFFD; reading goes on at the byte that broke it.
      const text::Utf8Step step = text::utf8_step(s, i);
      if (!step.valid) {
        append(s.substr(run, i - run));
        append(text::kReplacementCharacter);
        run = i + step.length;
      }
      i += step.length;
      continue;
    }
    append(s.substr(run, i - run));
    extend(6, [c](char* p) { return write_escape(p, c); });
    run = ++i;
  }
  append(s.substr(run));
  append("\"");
}

void Writer::begin_object() {
  emit(1, [](char* p) {
    *p = '{';
    return p + 1;
  });
  after_value_ = false;
}

void Writer::end_object() {
  append("}");
  after_value_ = true;
}

void Writer::begin_array() {
  emit(1, [](char* p) {
    *p = '[';
    return p + 1;
  });
  after_value_ = false;
}

void Writer::end_array() {
  append("]");
  after_value_ = true;
}

}  // namespace zarn::host::json
