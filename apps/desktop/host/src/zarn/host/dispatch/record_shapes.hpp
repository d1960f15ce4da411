#pragma once

#include <algorithm>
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
};

// A record's front-end interface: its name and its fields in order.
struct RecordShape {
  std::string name;
  std::vector<FieldShape> fields;
};

// Whether a record is read from the front-end or written to it: an input's
// optional and defaulted fields may be left out, while an answer writes every
// field, null where it has no value.
enum class Flow { Input, Answer };

namespace detail {

template <typename F>
FieldShape field_shape(const F& f, Flow flow) {
  using M = typename F::Member;
  return {std::string(f.key.name()), script_type<M>(),
          flow == Flow::Input && (F::defaulted || IsOptional<M>::value)};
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
    const std::string name = script_type<T>();
    if (std::ranges::any_of(out, [&](const RecordShape& r) { return r.name == name; })) return;
    RecordShape shape{name, {}};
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
