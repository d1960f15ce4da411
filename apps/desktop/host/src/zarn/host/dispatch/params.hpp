#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/dispatch/script_type.hpp"

namespace zarn::host::dispatch {

// The wire types of command arguments: the value a body receives and the
// front-end's name for it.
struct Text {
  using Value = std::string;
  static constexpr std::string_view script = "string";
};
// A calendar day, sent as text (see decode::date).
struct Date {
  using Value = std::string;
  static constexpr std::string_view script = "string";
};
struct I32 {
  using Value = std::int32_t;
  static constexpr std::string_view script = "number";
};
struct I64 {
  using Value = std::int64_t;
  static constexpr std::string_view script = "number";
};
struct Number {
  using Value = double;
  static constexpr std::string_view script = "number";
};
struct Bool {
  using Value = bool;
  static constexpr std::string_view script = "boolean";
};
struct TextList {
  using Value = std::vector<std::string>;
  static constexpr std::string_view script = "string[]";
};
// A list of calendar days, each as Date.
struct DateList {
  using Value = std::vector<std::string>;
  static constexpr std::string_view script = "string[]";
};

// Whether an argument of wire type W names calendar days.
template <typename W>
inline constexpr bool is_date = std::is_same_v<W, Date> || std::is_same_v<W, DateList>;
struct Source {
  using Value = DataSource;
  static constexpr std::string_view script = "DataSource";
};
// An input record type T (see Reader) and a list of them.
template <typename T>
struct Record {
  using Value = T;
  static inline const std::string script = script_type<T>();
};
template <typename T>
struct RecordList {
  using Element = T;
  using Value = std::vector<T>;
  static inline const std::string script = script_type<T>();
};

template <typename W>
inline constexpr bool is_record_list = requires { typename W::Element; };

// One argument as the vocabulary names it.
struct Param {
  std::string key;
  std::string script_type;  // "string", "number[]", "MarketDataUpdate[]", ...
  bool optional;
  bool date = false;  // calendar days, decoded as such
};

template <typename W>
struct Required {
  using Value = typename W::Value;
  std::string_view key;

  Param describe() const {
    std::string type(W::script);
    if constexpr (is_record_list<W>) type += "[]";
    return {std::string(key), std::move(type), false, is_date<W>};
  }

  Value read(Args& a) const {
    if constexpr (std::is_same_v<W, Text>) {
      return a.text(key);
    } else if constexpr (std::is_same_v<W, Date>) {
      return a.date(key);
    } else if constexpr (std::is_same_v<W, I64>) {
      return a.i64(key);
    } else if constexpr (std::is_same_v<W, Number>) {
      return a.number(key);
    } else if constexpr (std::is_same_v<W, Bool>) {
      return a.boolean(key);
    } else if constexpr (std::is_same_v<W, TextList>) {
      return a.text_list(key);
    } else if constexpr (std::is_same_v<W, DateList>) {
      return a.date_list(key);
    } else if constexpr (std::is_same_v<W, Record<Value>>) {
      return a.record<Value>(key);
    } else {
      static_assert(is_record_list<W>, "no decoder for this required argument");
      return a.record_list<typename W::Element>(key);
    }
  }
};

// Missing and null both decode to nullopt.
template <typename W>
struct Optional {
  using Value = std::optional<typename W::Value>;
  std::string_view key;

  Param describe() const { return {std::string(key), std::string(W::script), true, is_date<W>}; }

  Value read(Args& a) const {
    if constexpr (std::is_same_v<W, Text>) {
      return a.opt_text(key);
    } else if constexpr (std::is_same_v<W, Date>) {
      return a.opt_date(key);
    } else if constexpr (std::is_same_v<W, I32>) {
      return a.opt_i32(key);
    } else if constexpr (std::is_same_v<W, I64>) {
      return a.opt_i64(key);
    } else {
      static_assert(std::is_same_v<W, Source>, "no decoder for this optional argument");
      return a.source();
    }
  }
};

template <typename W>
constexpr Required<W> arg(std::string_view key) {
  return {key};
}
template <typename W>
constexpr Optional<W> opt(std::string_view key) {
  return {key};
}
using MaybeText = std::optional<std::string>;
using MaybeSource = std::optional<DataSource>;

// The database a call is about, which the front-end adds to every call.
inline constexpr Optional<Source> source{"source"};

}  // namespace zarn::host::dispatch
