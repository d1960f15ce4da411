#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/dispatch/script_type.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::dispatch {

// A call refused before its body ran; what() is the exact rejection text.
class Rejection : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JSON reader's message for one value that does not fit its type, worded
// like serde_json ("invalid type: null, expected a string").
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace decode {

// Far beyond any name, path or note a user types or picks.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;
// Far beyond the symbols, sleeves or legs of any real portfolio.
inline constexpr std::size_t kMaxListLength = 100'000;

// How a value is named in a type message: "null", "integer `5`", "string \"x\"", ...
std::string unexpected(const Json& v);
[[noreturn]] void invalid_type(const Json& v, std::string_view expected);

std::string text(const Json& v);
using zarn::text::kFirstYear;
using zarn::text::kLastYear;
// A real calendar day written "YYYY-MM-DD", zero-padded.
std::string date(const Json& v);
std::int32_t i32(const Json& v);
std::int64_t i64(const Json& v);
double number(const Json& v);
bool boolean(const Json& v);
std::vector<std::string> text_list(const Json& v);
// A list of dates, each as date() reads it.
std::vector<std::string> date_list(const Json& v);
DataSource data_source(const Json& v);
// Refuses a value that is no array, or one longer than kMaxListLength, before
// any element is read; returns its length.
std::size_t check_list(const Json& v);
// The element at `index` of an array check_list accepted.
const Json& element(const Json& list, std::size_t index);

}  // namespace decode

// Reads the fields of one input record, sent as an object (fields by name,
// other keys passed over) or as an array (field values in declaration order).
// A record declares its fields as the writer's records do (json::Described),
// read in their order, each by its member's type.
// Type errors surface at once; in the object form a missing required field is
// reported by finish(), after every present field was read (as serde does).
class Reader {
 public:
  Reader(const Json& value, std::string_view struct_name, std::size_t field_count);

  std::string text(std::string_view field);
  std::optional<std::string> opt_text(std::string_view field);
  std::string date(std::string_view field);
  std::optional<std::string> opt_date(std::string_view field);
  // A missing field (also a missing array element) takes `fallback`.
  std::string text_or(std::string_view field, std::string_view fallback);
  std::int64_t i64(std::string_view field);
  std::optional<std::int64_t> opt_i64(std::string_view field);
  double number(std::string_view field);
  std::optional<double> opt_number(std::string_view field);
  bool boolean(std::string_view field);
  template <typename T>
  std::vector<T> record_list(std::string_view field);
  // The field `f` into `out`.
  template <typename R, typename M, bool Defaulted, bool Date>
  void read(const json::Field<R, M, Defaulted, Date>& f, R& out);

  void finish() const;

 private:
  enum class Presence { Required, Optional, Defaulted };
  // The field's value, or null when it is missing (or null and optional).
  const Json* next(std::string_view field, Presence presence);
  template <typename F>
  auto required(std::string_view field, F&& decoder) -> decltype(decoder(std::declval<Json>()));
  template <typename F>
  auto optional(std::string_view field, F&& decoder)
      -> std::optional<decltype(decoder(std::declval<Json>()))>;

  const Json& value_;
  std::string struct_name_;
  std::size_t field_count_;
  std::size_t position_ = 0;
  std::optional<std::string> missing_;
};

namespace decode {

template <typename T>
T record(const Json& v) {
  constexpr auto& fields = json::fields_of<T>;
  Reader reader(v, detail::record_name<T>(),
                std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>);
  T out;
  std::apply([&](const auto&... f) { (reader.read(f, out), ...); }, fields);
  reader.finish();
  return out;
}

template <typename T>
std::vector<T> record_list(const Json& v) {
  const std::size_t length = check_list(v);
  std::vector<T> out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) out.push_back(record<T>(element(v, i)));
  return out;
}

}  // namespace decode

template <typename F>
auto Reader::required(std::string_view field, F&& decoder)
    -> decltype(decoder(std::declval<Json>())) {
  const Json* v = next(field, Presence::Required);
  if (v == nullptr) return {};
  return decoder(*v);
}

template <typename T>
std::vector<T> Reader::record_list(std::string_view field) {
  return required(field, [](const Json& v) { return decode::record_list<T>(v); });
}

template <typename R, typename M, bool Defaulted, bool Date>
void Reader::read(const json::Field<R, M, Defaulted, Date>& f, R& out) {
  const std::string_view key = f.key.name();
  M& member = out.*f.member;
  if constexpr (Date) {
    static_assert(!Defaulted, "a date field has no default");
    if constexpr (std::is_same_v<M, std::string>) {
      member = date(key);
    } else {
      static_assert(std::is_same_v<M, std::optional<std::string>>, "a date field is text");
      member = opt_date(key);
    }
  } else if constexpr (Defaulted) {
    static_assert(std::is_same_v<M, std::string>, "a defaulted field is text");
    member = text_or(key, member);
  } else if constexpr (std::is_same_v<M, std::string>) {
    member = text(key);
  } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
    member = opt_text(key);
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    member = i64(key);
  } else if constexpr (std::is_same_v<M, std::optional<std::int64_t>>) {
    member = opt_i64(key);
  } else if constexpr (std::is_same_v<M, double>) {
    member = number(key);
  } else if constexpr (std::is_same_v<M, std::optional<double>>) {
    member = opt_number(key);
  } else if constexpr (std::is_same_v<M, bool>) {
    member = boolean(key);
  } else {
    member = record_list<typename M::value_type>(key);
  }
}

// The decoder over one call's payload. Getters are called by a command's body
// in the declared argument order; each throws Rejection with the exact text.
class Args {
 public:
  // `payload` null: the bridge delivered raw bytes instead of JSON.
  Args(std::string_view command, std::span<const std::string> keys, const Json* payload,
       AppContext& app);

  ConnectionManager& conn_mgr();
  AppContext& app() { return app_; }

  std::string text(std::string_view key);
  std::optional<std::string> opt_text(std::string_view key);
  std::string date(std::string_view key);
  std::optional<std::string> opt_date(std::string_view key);
  std::optional<std::int32_t> opt_i32(std::string_view key);
  std::int64_t i64(std::string_view key);
  std::optional<std::int64_t> opt_i64(std::string_view key);
  double number(std::string_view key);
  bool boolean(std::string_view key);
  std::vector<std::string> text_list(std::string_view key);
  std::vector<std::string> date_list(std::string_view key);
  std::optional<DataSource> source();
  template <typename T>
  T record(std::string_view key) {
    return required(key, [](const Json& v) { return decode::record<T>(v); });
  }
  template <typename T>
  std::vector<T> record_list(std::string_view key) {
    return required(key, [](const Json& v) { return decode::record_list<T>(v); });
  }

 private:
  // The value under `key`, or null when the key is missing.
  const Json* lookup(std::string_view key);
  [[noreturn]] void reject(std::string_view key, std::string_view reason) const;

  template <typename F>
  auto required(std::string_view key, F&& decoder) -> decltype(decoder(std::declval<Json>())) {
    const Json* v = lookup(key);
    if (v == nullptr) {
      reject(key, "command " + command_ + " missing required key " + std::string(key));
    }
    try {
      return decoder(*v);
    } catch (const DecodeError& e) {
      reject(key, e.what());
    }
  }

  template <typename F>
  auto optional(std::string_view key, F&& decoder)
      -> std::optional<decltype(decoder(std::declval<Json>()))>;

  std::string command_;
  std::span<const std::string> keys_;
  std::size_t next_key_ = 0;
  const Json* payload_;
  AppContext& app_;
};

}  // namespace zarn::host::dispatch
