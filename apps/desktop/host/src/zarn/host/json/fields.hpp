#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>

namespace zarn::host::json {

// The key of a field, checked when the program is compiled: it needs no
// escaping, so it goes into the text as it stands.
class Key {
 public:
  template <std::size_t N>
  consteval Key(const char (&name)[N])  // NOLINT(google-explicit-constructor)
      : name_(name, N - 1) {
    for (const char c : name_) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
        throw "a key is printable ASCII without quotes or backslashes";
      }
    }
  }
  constexpr std::string_view name() const { return name_; }

 private:
  std::string_view name_;
};

// One field of record R: its key and the member that holds its value. A
// defaulted field is one a sender may leave out, the member then keeping the
// value it starts with; a date field is text that must name a calendar day.
template <typename R, typename M, bool Defaulted = false, bool Date = false>
struct Field {
  using Record = R;
  using Member = M;
  static constexpr bool defaulted = Defaulted;
  static constexpr bool date = Date;
  Key key;
  M R::* member;
};

template <typename R, typename M>
consteval Field<R, M> field(Key key, M R::* member) {
  return {key, member};
}
template <typename R, typename M>
consteval Field<R, M, true> defaulted(Key key, M R::* member) {
  return {key, member};
}
template <typename R, typename M>
consteval Field<R, M, false, true> date(Key key, M R::* member) {
  return {key, member};
}

// Names a record type for the lookup of its fields.
template <typename T>
struct Of {};

// A record declares its JSON form once, as its fields in order, beside its
// type (where argument-dependent lookup finds it):
//   constexpr auto fields(json::Of<Leg>) {
//     return std::tuple{json::field("id", &Leg::id), json::field("role", &Leg::role)};
//   }
// The writer writes it as an object in that order, the argument reader reads
// it, and the front-end's interface for it is generated from it.
template <typename T>
concept Described = requires { fields(Of<T>{}); };

template <typename T>
  requires Described<T>
inline constexpr auto fields_of = fields(Of<T>{});

}  // namespace zarn::host::json
