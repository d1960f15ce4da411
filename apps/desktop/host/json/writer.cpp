#include "json/writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace zarn::host::json {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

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

// The length of the well-formed UTF-8 sequence at `s[i]`, or the number of
// bytes taken before it proved malformed (0 when the lead byte is no lead
// byte), negated: a broken sequence is replaced by one U+FFFD and reading
// goes on at the byte that broke it.
int sequence_length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -k;
    const unsigned char c = b(i + k);
    if (c < low || c > high) return -k;
    low = 0x80;
    high = 0xBF;
  }
  return length;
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
// the last eight overlapping the word before them.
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

// A double that is a whole number below 10^15 is written by the library as
// its digits and ".0" (negative zero aside, which keeps its sign).
bool is_small_whole(double v) {
  return std::abs(v) < 1e15 && static_cast<double>(static_cast<std::int64_t>(v)) == v &&
         !(v == 0 && std::signbit(v));
}

// The number of cents `v` stands for, when `v` is the double nearest to a
// whole number of cents below 10^13 and lies well inside its own rounding
// interval: no other number of at most 15 digits lies in that interval, so
// the library's digits are then exactly those of the cents.
std::optional<std::uint64_t> exact_cents(double v) {
  const double a = std::abs(v);
  if (!(a >= 0.01 && a < 1e13)) return std::nullopt;
  // Any nearby whole number will do: the test below refuses a wrong one.
  const auto cents = static_cast<std::uint64_t>(a * 100 + 0.5);
  const auto bits = std::bit_cast<std::uint64_t>(a);
  constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
  const std::uint64_t significand = (bits & (kHidden - 1)) | kHidden;
  const int shift = 1075 - static_cast<int>(bits >> 52);  // a == significand / 2^shift, 9..59
  // Distances times 100 * 2^shift: from the cents to `a`, and half the gap to
  // the neighbouring doubles (the lower gap is half as wide above a power of two).
  const unsigned __int128 scaled_cents = static_cast<unsigned __int128>(cents) << shift;
  const unsigned __int128 scaled_a = static_cast<unsigned __int128>(significand) * 100;
  const unsigned __int128 distance =
      scaled_cents > scaled_a ? scaled_cents - scaled_a : scaled_a - scaled_cents;
  const unsigned __int128 half_gap = significand == kHidden ? 25 : 50;
  // The library narrows the interval by a few parts in 2^62 of `a`; a
  // sixteenth of it is far more than that.
  if (distance * 16 >= half_gap * 15) return std::nullopt;
  return cents;
}

char* write_cents(char* p, bool negative, std::uint64_t cents) {
  if (negative) *p++ = '-';
  p = std::to_chars(p, p + 13, cents / 100).ptr;
  *p++ = '.';
  const auto hundredths = static_cast<char>(cents % 100);
  *p++ = static_cast<char>('0' + hundredths / 10);
  if (hundredths % 10 != 0) *p++ = static_cast<char>('0' + hundredths % 10);
  return p;
}

}  // namespace

class Writer::RecentNumbers {
 public:
  RecentNumbers() {
    // No double written here is NaN: no entry starts out matching.
    for (Entry& e : entries_) e.bits = kNoNumber;
  }

  // The library's text of `v` at `p`, from the table when `v` is in it.
  char* write(char* p, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Entry& e = entries_[(bits * 0x9E3779B97F4A7C15) >> (64 - kIndexBits)];
    if (e.bits == bits) {
      // All the entry's bytes, a fixed number of them, are copied in two moves;
      // those past its text are overwritten next.
      std::memcpy(p, e.text.data(), e.text.size());
      return p + e.size;
    }
    char* const end = nlohmann::detail::to_chars(p, p + kLongest, v);
    const auto size = static_cast<std::size_t>(end - p);
    if (size <= e.text.size()) {
      e.bits = bits;
      e.size = static_cast<std::uint8_t>(size);
      std::memcpy(e.text.data(), p, size);
    }
    return end;
  }

  static constexpr std::size_t kLongest = 64;

 private:
  static constexpr int kIndexBits = 8;
  static constexpr std::uint64_t kNoNumber = 0x7FF8000000000001;
  struct Entry {
    std::uint64_t bits;
    std::array<char, 23> text;
    std::uint8_t size;
  };
  std::array<Entry, std::size_t{1} << kIndexBits> entries_;
};

Writer::Writer() = default;
Writer::~Writer() = default;
// What is moved from is left empty: its length must not outlast its text.
Writer::Writer(Writer&& other) noexcept
    : out_(std::exchange(other.out_, {})),
      used_(std::exchange(other.used_, 0)),
      recent_numbers_(std::move(other.recent_numbers_)),
      after_value_(std::exchange(other.after_value_, false)) {}

Writer& Writer::operator=(Writer&& other) noexcept {
  out_ = std::exchange(other.out_, {});
  used_ = std::exchange(other.used_, 0);
  recent_numbers_ = std::move(other.recent_numbers_);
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
  constexpr std::size_t kMost = RecentNumbers::kLongest;
  emit(kMost, [this, v](char* p) {
    if (is_small_whole(v)) {
      p = std::to_chars(p, p + 17, static_cast<std::int64_t>(v)).ptr;
      *p++ = '.';
      *p++ = '0';
      return p;
    }
    if (const auto cents = exact_cents(v)) return write_cents(p, v < 0, *cents);
    // The JSON library's own conversion: its digits are not always the
    // shortest, and the answers must stay as that library wrote them.
    if (!recent_numbers_) recent_numbers_ = std::make_unique<RecentNumbers>();
    return recent_numbers_->write(p, v);
  });
  after_value_ = true;
}

void Writer::string(std::string_view s) {
  quoted(s);
  after_value_ = true;
}

void Writer::quoted(std::string_view s) {
  if (!is_plain(s)) {
    escaped(s);
    return;
  }
  emit(s.size() + 2, [&](char* p) {
    *p++ = '"';
    p = copy(s, p);
    *p++ = '"';
    return p;
  });
}

void Writer::escaped(std::string_view s) {
  separate();
  append("\"");
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < s.size()) {
    // Mostly plain text around a few special bytes: passed over a word at a time.
    if (i + 8 <= s.size() && is_plain_word(s.data() + i)) {
      i += 8;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::uint8_t kind = kByteClass[c];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 2) {
      const int length = sequence_length(s, i);
      if (length > 0) {
        i += static_cast<std::size_t>(length);
        continue;
      }
      append(s.substr(run, i - run));
      append(kReplacement);
      i += length == 0 ? 1 : static_cast<std::size_t>(-length);
      run = i;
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
