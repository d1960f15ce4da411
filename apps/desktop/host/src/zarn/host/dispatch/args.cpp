/*
 * Turns a command's JSON payload into typed values and throws serde-style messages where a value
 * does not fit. The decode functions check one value each and throw DecodeError. Reader applies
 * them to the fields of a struct sent as an object or an array; Args applies them to the command's
 * top-level keys and turns a DecodeError into a Rejection naming key and command. Both keep a
 * position, so reads follow the declared order, and Reader::finish() comes last to report what is
 * missing or left over.
 */
#include "zarn/host/dispatch/args.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/app_context.hpp"

namespace zarn::host::dispatch {

namespace {

// A double the way serde_json names it in messages (ryu's shortest form):
// "7.5", "1000.0", "1e16", "1.5e-7".
std::string float_text(double v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double:
  // 1000.0 arrives as 1e+03. What remains is placing the point.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view sci(buf, res.ptr);
  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  std::string out;
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  const std::string_view exp_text = sci.substr(e_pos + 1);
  // from_chars does not accept a leading plus sign, so it is stepped over; a minus is parsed.
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0),
                  exp_text.data() + exp_text.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // 10^(kk-1) <= |v| < 10^kk
  const int k = kk - length;
  // Whole numbers below 10^16: 1000.0 has the digit 1, kk 4 and k 3, so three zeros follow. For
  // 1e16, kk is 17 and the last branch takes it.
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    // The point falls inside the digits: 7.5 has digits 75 and kk 1, so one digit goes before it.
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    // Small fractions get -kk zeros after the point: 0.00015 has digits 15 and kk -3, so 000
    // precedes them.
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    // 1.5e-7 has digits 15 and kk -6, so the exponent written is kk - 1; a single digit gets no
    // point, as in 1e16.
    out += digits.front();
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

// Rust's Debug form of a string: quoted, with \" \\ \n \r \t \0 and other
// control characters escaped.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole. Without the cast they
        // would be negative where char is signed, and be escaped as below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

[[noreturn]] void invalid_value(const Json& v, std::string_view expected) {
  throw DecodeError("invalid value: " + decode::unexpected(v) + ", expected " +
                    std::string(expected));
}

// The unsigned case comes first because nlohmann's is_number_integer is also true for unsigned
// values, and reading one above the int64 maximum as signed would wrap. For i32, 3000000000
// exceeds 2147483647 and is refused, not cut. A float is refused as a wrong type even when whole,
// such as 7.0.
template <typename Int>
Int integer(const Json& v, std::string_view name) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) invalid_value(v, name);
    return static_cast<Int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) {
      invalid_value(v, name);
    }
    return static_cast<Int>(i);
  }
  decode::invalid_type(v, name);
}

}  // namespace

namespace decode {

std::string unexpected(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float:
      return "floating point `" + float_text(v.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + debug_quoted(v.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  return "unit value";
}

void invalid_type(const Json& v, std::string_view expected) {
  throw DecodeError("invalid type: " + unexpected(v) + ", expected " + std::string(expected));
}

std::string text(const Json& v) {
  if (!v.is_string()) invalid_type(v, "a string");
  const auto& s = v.get_ref<const std::string&>();
  // Refused before any work: a body would fold, trim or compare it whole.
  if (s.size() > kMaxTextBytes) {
    throw DecodeError(fmt::format("invalid length {}, expected a string of at most {} bytes",
                                  s.size(), kMaxTextBytes));
  }
  return s;
}

std::string date(const Json& v) {
  std::string s = text(v);
  // Dates are compared and sorted as text: only the zero-padded form of a
  // real day keeps them in order.
  const auto day = zarn::text::parse_date(s);
  // Writing the parsed day out again and comparing it with the input refuses any other spelling
  // the parser may take. As text, 2024-10-01 would sort before 2024-9-01.
  if (!day || zarn::text::format_date(*day) != s || !zarn::text::in_years_taken(*day)) {
    throw DecodeError(
        fmt::format("\"{}\" is not a calendar day written YYYY-MM-DD with a year from {} to {}", s,
                    kFirstYear, kLastYear));
  }
  return s;
}

std::int32_t i32(const Json& v) {
  return integer<std::int32_t>(v, "i32");
}
std::int64_t i64(const Json& v) {
  return integer<std::int64_t>(v, "i64");
}

double number(const Json& v) {
  // Whole numbers pass too and are converted, so one beyond 2^53 may be rounded.
  if (!v.is_number()) invalid_type(v, "f64");
  return v.get<double>();
}

bool boolean(const Json& v) {
  if (!v.is_boolean()) invalid_type(v, "a boolean");
  return v.get<bool>();
}

std::size_t check_list(const Json& v) {
  if (!v.is_array()) invalid_type(v, "a sequence");
  // Refused before any work: a body would walk it, and some do so per element
  // in SQL.
  if (v.size() > kMaxListLength) {
    throw DecodeError(fmt::format("invalid length {}, expected a sequence of at most {} elements",
                                  v.size(), kMaxListLength));
  }
  return v.size();
}

// The index is not checked here: it must be below the length check_list returned for the same
// list.
const Json& element(const Json& list, std::size_t index) {
  return list[index];
}

std::vector<std::string> text_list(const Json& v) {
  // Checked before reserve, so an oversized list allocates nothing here. The first bad element
  // throws and no partial list is returned.
  check_list(v);
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json& element : v) out.push_back(text(element));
  return out;
}

std::vector<std::string> date_list(const Json& v) {
  check_list(v);
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json& element : v) out.push_back(date(element));
  return out;
}

DataSource data_source(const Json& v) {
  const auto variant = [](std::string_view name) {
    std::string expected;
    for (const auto& [known, source] : kDataSourceNames) {
      // The names gathered for the message are complete only when none matched, which is when it
      // is thrown.
      if (name == known) return source;
      expected += (expected.empty() ? "`" : " or `") + std::string(known) + "`";
    }
    throw DecodeError("unknown variant `" + std::string(name) + "`, expected " + expected);
  };
  if (v.is_string()) return variant(v.get_ref<const std::string&>());
  if (v.is_object()) {
    // The externally tagged form {"Demo": null}.
    if (v.size() != 1) {
      throw DecodeError("invalid value: map, expected map with a single key");
    }
    const DataSource source = variant(v.begin().key());
    if (!v.begin().value().is_null()) invalid_type(v.begin().value(), "unit");
    return source;
  }
  invalid_type(v, "string or map");
}

}  // namespace decode

Reader::Reader(const Json& value, std::string_view struct_name, std::size_t field_count)
    : value_(value), struct_name_(struct_name), field_count_(field_count) {
  if (!value.is_object() && !value.is_array()) {
    decode::invalid_type(value, "struct " + struct_name_);
  }
}

// Treats an absent field and an explicit null alike. In the array form the slot itself must still
// be there, or next() throws.
template <typename F>
auto Reader::optional(std::string_view field, F&& decoder)
    -> std::optional<decltype(decoder(std::declval<Json>()))> {
  const Json* v = next(field, Presence::Optional);
  if (v == nullptr || v->is_null()) return std::nullopt;
  return decoder(*v);
}

// Returns the field's value, or null when it is absent. An array is read by position and the name
// is ignored, so calls must follow the struct's order. With [1, 2] and three fields, the third
// call has index 2 and throws "invalid length 2" unless the field is Defaulted.
const Json* Reader::next(std::string_view field, Presence presence) {
  if (value_.is_array()) {
    const std::size_t index = position_++;
    if (index < value_.size()) return &value_[index];
    if (presence == Presence::Defaulted) return nullptr;
    throw DecodeError(fmt::format("invalid length {}, expected struct {} with {} elements", index,
                                  struct_name_, field_count_));
  }
  const auto it = value_.find(field);
  if (it != value_.end()) return &*it;
  // Only the first missing field is kept, and finish() throws it, so a later field with a bad
  // value is reported before it.
  if (presence == Presence::Required && !missing_) missing_ = std::string(field);
  return nullptr;
}

// Call it after the last field. [1, 2, 3] is refused after two reads, while unknown keys of an
// object pass unnoticed.
void Reader::finish() const {
  if (value_.is_array() && value_.size() > position_) {
    throw DecodeError(
        fmt::format("invalid length {}, expected fewer elements in array", value_.size()));
  }
  if (missing_) throw DecodeError("missing field `" + *missing_ + "`");
}

std::string Reader::text(std::string_view field) {
  return required(field, decode::text);
}
std::optional<std::string> Reader::opt_text(std::string_view field) {
  return optional(field, decode::text);
}
std::string Reader::date(std::string_view field) {
  return required(field, decode::date);
}
std::optional<std::string> Reader::opt_date(std::string_view field) {
  return optional(field, decode::date);
}
std::string Reader::text_or(std::string_view field, std::string_view fallback) {
  // The fallback serves only an absent field; an explicit null reaches decode::text and is
  // refused.
  const Json* v = next(field, Presence::Defaulted);
  return v == nullptr ? std::string(fallback) : decode::text(*v);
}
std::int64_t Reader::i64(std::string_view field) {
  return required(field, decode::i64);
}
std::optional<std::int64_t> Reader::opt_i64(std::string_view field) {
  return optional(field, decode::i64);
}
double Reader::number(std::string_view field) {
  return required(field, decode::number);
}
std::optional<double> Reader::opt_number(std::string_view field) {
  return optional(field, decode::number);
}
bool Reader::boolean(std::string_view field) {
  return required(field, decode::boolean);
}

Args::Args(std::string_view command, std::span<const std::string> keys, const Json* payload,
           AppContext& app)
    : command_(command), keys_(keys), payload_(payload), app_(app) {}

ConnectionManager& Args::conn_mgr() {
  if (!app_.conn_mgr) {
    throw Rejection("state not managed for field `connMgr` on command `" + command_ +
                    "`. You must call `.manage()` before using this command");
  }
  return *app_.conn_mgr;
}

void Args::reject(std::string_view key, std::string_view reason) const {
  throw Rejection(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

// Finds the key's value, or null when the payload lacks it or is not an object. Each successful
// match uses up one declared key, present or not, so a command asks for its keys in order,
// optional ones included.
const Json* Args::lookup(std::string_view key) {
  // The key list is the command's declaration, which the front-end's types are
  // written from; reading keys in another order would make it lie.
  if (next_key_ >= keys_.size() || keys_[next_key_] != key) {
    // A logic_error, not a Rejection: the mismatch is between the command's code and its key list,
    // whatever the payload holds.
    throw std::logic_error(
        fmt::format("command {} reads key {} out of its declared order", command_, key));
  }
  ++next_key_;
  // No JSON payload means the call sent bytes; even an optional key is then rejected.
  if (payload_ == nullptr) {
    reject(key, "command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
  }
  if (!payload_->is_object()) return nullptr;
  const auto it = payload_->find(key);
  return it == payload_->end() ? nullptr : &*it;
}

template <typename F>
auto Args::optional(std::string_view key, F&& decoder)
    -> std::optional<decltype(decoder(std::declval<Json>()))> {
  const Json* v = lookup(key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  // A DecodeError knows neither key nor command, so reject() adds both. lookup() stays outside the
  // try because its errors are already complete.
  try {
    return decoder(*v);
  } catch (const DecodeError& e) {
    reject(key, e.what());
  }
}

std::string Args::text(std::string_view key) {
  return required(key, decode::text);
}
std::optional<std::string> Args::opt_text(std::string_view key) {
  return optional(key, decode::text);
}
std::string Args::date(std::string_view key) {
  return required(key, decode::date);
}
std::optional<std::string> Args::opt_date(std::string_view key) {
  return optional(key, decode::date);
}
std::optional<std::int32_t> Args::opt_i32(std::string_view key) {
  return optional(key, decode::i32);
}
std::int64_t Args::i64(std::string_view key) {
  return required(key, decode::i64);
}
std::optional<std::int64_t> Args::opt_i64(std::string_view key) {
  return optional(key, decode::i64);
}
double Args::number(std::string_view key) {
  return required(key, decode::number);
}
bool Args::boolean(std::string_view key) {
  return required(key, decode::boolean);
}
std::vector<std::string> Args::text_list(std::string_view key) {
  return required(key, decode::text_list);
}
std::vector<std::string> Args::date_list(std::string_view key) {
  return required(key, decode::date_list);
}
std::optional<DataSource> Args::source() {
  // The key is fixed, so the command must declare "source" at this place in its list; absent or
  // null gives no source.
  return optional("source", decode::data_source);
}

}  // namespace zarn::host::dispatch
