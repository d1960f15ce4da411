#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "zarn/host/json/fields.hpp"

namespace zarn::host::json {

// Streams one JSON value into its text: keys in the order written, doubles in
// their shortest round-trip form (whole ones with ".0", as the JSON library
// writes them) and null when not finite, bytes that are not UTF-8 as U+FFFD.
class Writer {
 public:
  Writer();
  ~Writer();
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;

  void null();
  void boolean(bool v);
  void integer(std::int64_t v);
  void integer(std::uint64_t v);
  void number(double v);
  void string(std::string_view s);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The next value written is this key's. Inline, so that the length of
  // the key is known where it is copied.
  void key(Key k) {
    const std::string_view name = k.name();
    emit(name.size() + 3, [name](char* p) {
      *p++ = '"';
      std::memcpy(p, name.data(), name.size());
      p += name.size();
      *p++ = '"';
      *p++ = ':';
      return p;
    });
    after_value_ = false;
  }

  // Absent optionals are null; ranges and pairs are arrays; records are
  // objects of their fields.
  template <typename T>
  void value(const T& v);

  template <typename T>
  void field(Key k, const T& v) {
    key(k);
    value(v);
  }

  // Room for about `bytes` more of text, so a large answer whose size is
  // known in advance is not copied as it grows.
  void reserve(std::size_t bytes) { make_room(bytes); }

  std::string_view text() const& { return {out_.data(), used_}; }
  // The text; the writer is left empty.
  std::string text() && {
    out_.resize(std::exchange(used_, 0));
    after_value_ = false;
    return std::exchange(out_, {});
  }

 private:
  void separate();
  // `s` in quotes, escaped and repaired: the rare text that is not plain.
  void escaped(std::string_view s);
  // Room for `bytes` more after the text, in the string itself: the text is
  // written into it in place, with no check per byte.
  void make_room(std::size_t bytes) {
    if (out_.size() - used_ < bytes) grow(bytes);
  }
  void grow(std::size_t bytes);
  // Appends at most `most` bytes, written by `fill(p)` at the end of the
  // text, which returns the end of what it wrote.
  template <typename Fill>
  void extend(std::size_t most, Fill fill) {
    make_room(most);
    char* const data = out_.data();
    used_ = static_cast<std::size_t>(fill(data + used_) - data);
  }
  // The same after the comma that parts it from the value before.
  template <typename Fill>
  void emit(std::size_t most, Fill fill) {
    extend(1 + most, [&](char* p) {
      if (after_value_) *p++ = ',';
      return fill(p);
    });
  }
  void append(std::string_view s);

  std::string out_;           // the text, then the room made after it
  std::size_t used_ = 0;      // the length of the text
  bool after_value_ = false;  // a comma comes before the next key or element
};

// An object open for the scope: `Object o(w); o.field("id", id);`.
class Object {
 public:
  explicit Object(Writer& w) : w_(w) { w_.begin_object(); }
  ~Object() { w_.end_object(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  template <typename T>
  Object& field(Key k, const T& v) {
    w_.field(k, v);
    return *this;
  }

 private:
  Writer& w_;
};

// An array open for the scope; its elements are written with the writer.
class Array {
 public:
  explicit Array(Writer& w) : w_(w) { w_.begin_array(); }
  ~Array() { w_.end_array(); }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

 private:
  Writer& w_;
};

namespace detail {
template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <typename T>
inline constexpr bool is_pair = false;
template <typename A, typename B>
inline constexpr bool is_pair<std::pair<A, B>> = true;
}  // namespace detail

template <typename T>
void Writer::value(const T& v) {
  if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
    null();
  } else if constexpr (std::is_same_v<T, bool>) {
    boolean(v);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    integer(static_cast<std::int64_t>(v));
  } else if constexpr (std::is_integral_v<T>) {
    integer(static_cast<std::uint64_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    number(static_cast<double>(v));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    string(std::string_view(v));
  } else if constexpr (detail::is_optional<T>) {
    if (v) {
      value(*v);
    } else {
      null();
    }
  } else if constexpr (Described<T>) {
    const Object object(*this);
    std::apply([&](const auto&... f) { (field(f.key, v.*f.member), ...); }, fields_of<T>);
  } else if constexpr (detail::is_pair<T>) {
    const Array array(*this);
    value(v.first);
    value(v.second);
  } else {
    static_assert(std::ranges::input_range<const T>, "no JSON form for this type");
    // A JSON library's tree iterates over itself: it has no form here.
    static_assert(!std::is_same_v<std::ranges::range_value_t<const T>, T>,
                  "write trees with their own dump");
    const Array array(*this);
    for (const auto& element : v) value(element);
  }
}

// The JSON text of one value.
template <typename T>
std::string text(const T& v) {
  Writer w;
  w.value(v);
  return std::move(w).text();
}

}  // namespace zarn::host::json
