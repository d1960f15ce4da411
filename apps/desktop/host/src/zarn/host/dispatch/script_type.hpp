#pragma once

#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zarn::host::dispatch {

namespace detail {

// T's name with its namespaces, read from the compiler's name of this function
// ("... [with T = zarn::PortfolioSymbolRow; ...]" or "... [T = zarn::PortfolioSymbolRow]").
template <typename T>
std::string_view qualified_name() {
  const std::string_view f = __PRETTY_FUNCTION__;
  const std::size_t start = f.find("T = ") + 4;
  return f.substr(start, f.find_first_of(";]", start) - start);
}

// T's unqualified name.
template <typename T>
std::string_view record_name() {
  const std::string_view name = qualified_name<T>();
  const std::size_t scope = name.rfind("::");
  return scope == std::string_view::npos ? name : name.substr(scope + 2);
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
// Text is written as a string, any other range as an array.
template <typename T>
concept Textual = std::is_convertible_v<const T&, std::string_view>;
template <typename T>
concept Listed = std::ranges::input_range<const T> && !Textual<T>;
template <Listed T>
using Element = std::ranges::range_value_t<const T>;
template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B>> : std::true_type {};

}  // namespace detail

// How the front-end names a result of type T: a record by its C++ name,
// which its TypeScript interface shares.
template <typename T>
std::string script_type() {
  if constexpr (std::is_void_v<T>) {
    return "null";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_arithmetic_v<T>) {
    return "number";
  } else if constexpr (detail::Textual<T>) {
    return "string";
  } else if constexpr (detail::IsOptional<T>::value) {
    return script_type<typename T::value_type>() + " | null";
  } else if constexpr (detail::Listed<T>) {
    const std::string element = script_type<detail::Element<T>>();
    return element.find('|') == std::string::npos ? element + "[]" : "(" + element + ")[]";
  } else if constexpr (detail::IsPair<T>::value) {
    return "[" + script_type<typename T::first_type>() + ", " +
           script_type<typename T::second_type>() + "]";
  } else {
    return std::string(detail::record_name<T>());
  }
}

}  // namespace zarn::host::dispatch
