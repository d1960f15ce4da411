#include "json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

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

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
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

}  // namespace

void Writer::separate() {
  if (after_value_) out_ += ',';
}

void Writer::null() {
  separate();
  out_ += "null";
  after_value_ = true;
}

void Writer::boolean(bool v) {
  separate();
  out_ += v ? "true" : "false";
  after_value_ = true;
}

void Writer::integer(std::int64_t v) {
  separate();
  std::array<char, 24> buf{};
  const char* end = std::to_chars(buf.data(), buf.data() + buf.size(), v).ptr;
  out_.append(buf.data(), static_cast<std::size_t>(end - buf.data()));
  after_value_ = true;
}

void Writer::integer(std::uint64_t v) {
  separate();
  std::array<char, 24> buf{};
  const char* end = std::to_chars(buf.data(), buf.data() + buf.size(), v).ptr;
  out_.append(buf.data(), static_cast<std::size_t>(end - buf.data()));
  after_value_ = true;
}

void Writer::number(double v) {
  if (!std::isfinite(v)) {
    null();
    return;
  }
  separate();
  // The JSON library's own conversion: its digits are not always the
  // shortest, and the answers must stay as that library wrote them.
  std::array<char, 64> buf{};
  const char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), v);
  out_.append(buf.data(), static_cast<std::size_t>(end - buf.data()));
  after_value_ = true;
}

void Writer::string(std::string_view s) {
  separate();
  out_ += '"';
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
      const int length = sequence_length(s, i);
      if (length > 0) {
        i += static_cast<std::size_t>(length);
        continue;
      }
      out_.append(s.data() + run, i - run);
      out_ += kReplacement;
      i += length == 0 ? 1 : static_cast<std::size_t>(-length);
      run = i;
      continue;
    }
    out_.append(s.data() + run, i - run);
    append_escape(out_, c);
    run = ++i;
  }
  out_.append(s.data() + run, s.size() - run);
  out_ += '"';
  after_value_ = true;
}

void Writer::begin_object() {
  separate();
  out_ += '{';
  after_value_ = false;
}

void Writer::end_object() {
  out_ += '}';
  after_value_ = true;
}

void Writer::begin_array() {
  separate();
  out_ += '[';
  after_value_ = false;
}

void Writer::end_array() {
  out_ += ']';
  after_value_ = true;
}

void Writer::key(std::string_view k) {
  string(k);
  out_ += ':';
  after_value_ = false;
}

}  // namespace zarn::host::json
