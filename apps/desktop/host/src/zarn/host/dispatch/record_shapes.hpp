#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "zarn/host/dispatch/script_type.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::dispatch {

// One field of a record's front-end interface.
struct FieldShape {
  std::string key;
  std::string script_type;  // "string", "number | null", "DecisionLeg[]", ...
  bool may_be_left_out;     // an input field the reader does without
  bool date = false;        // a calendar day, decoded as such
};

// A record's front-end interface: its name and its fields in order, and the
// C++ type it comes from, which tells two records of one name apart.
struct RecordShape {
  std::string name;
  std::string type;
  std::vector<FieldShape> fields;
};

// Throws std::logic_error when `a` and `b` are two records under one name:
// the front-end would see one interface for both.
inline void check_one_record_per_name(const RecordShape& a, const RecordShape& b) {
  if (a.name == b.name && a.type != b.type) {
    throw std::logic_error("two records are named " + a.name + ": " + a.type + " and " + b.type);
  }
}

// Whether a record is read from the front-end or written to it: an input's
// optional and defaulted fields may be left out, while an answer writes every
// field, null where it has no value.
enum class Flow { Input, Answer };

namespace detail {

template <typename F>
FieldShape field_shape(const F& f, Flow flow) {
  using M = typename F::Member;
  return {std::string(f.key.name()), script_type<M>(),
          flow == Flow::Input && (F::defaulted || IsOptional<M>::value), F::date};
}

}  // namespace detail

// The shapes of the records T names (itself, its fields' records, ...),
// added to `out` unless already there.
template <typename T>
void add_record_shapes(Flow flow, std::vector<RecordShape>& out) {
  if constexpr (detail::IsOptional<T>::value) {
    add_record_shapes<typename T::value_type>(flow, out);
  } else if constexpr (detail::Listed<T>) {
    add_record_shapes<detail::Element<T>>(flow, out);
  } else if constexpr (detail::IsPair<T>::value) {
    add_record_shapes<typename T::first_type>(flow, out);
    add_record_shapes<typename T::second_type>(flow, out);
  } else if constexpr (json::Described<T>) {
    RecordShape shape{script_type<T>(), std::string(detail::qualified_name<T>()), {}};
    for (const RecordShape& r : out) check_one_record_per_name(r, shape);
    if (std::ranges::any_of(out, [&](const RecordShape& r) { return r.name == shape.name; })) {
      return;
    }
    std::apply(
        [&](const auto&... f) { (shape.fields.push_back(detail::field_shape(f, flow)), ...); },
        json::fields_of<T>);
    out.push_back(std::move(shape));
    std::apply(
        [&](const auto&... f) {
          (add_record_shapes<typename std::remove_cvref_t<decltype(f)>::Member>(flow, out), ...);
        },
        json::fields_of<T>);
  }
}

}  // namespace zarn::host::dispatch
