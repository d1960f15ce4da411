#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zarn::host::dispatch {

template <typename T>
class Answer;

namespace detail {

template <typename... A>
struct List {
  using Tuple = std::tuple<A...>;
  static constexpr std::size_t size = sizeof...(A);

  template <typename Seq>
  struct Take;
  template <std::size_t... I>
  struct Take<std::index_sequence<I...>> {
    using type = std::tuple<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>...>;
  };
  // The first N types without their references and const.
  template <std::size_t N>
  using Decayed = typename Take<std::make_index_sequence<N>>::type;
};

// The parameters and result of a (non-generic) lambda.
template <typename F>
struct Signature : Signature<decltype(&F::operator())> {};
template <typename C, typename R, typename Ctx, typename... A>
struct Signature<R (C::*)(Ctx, A...) const> {
  using Result = R;
  using Context = Ctx;
  using Values = List<A...>;
};

template <typename T>
struct AnswerValue;
template <typename T>
struct AnswerValue<Answer<T>&> {
  using type = T;
};

// What a body answers: its return value, or what it writes into its last
// parameter, an Answer<T>&.
template <typename Sig, bool writes>
struct ResultOf {
  using type = typename Sig::Result;
};
template <typename Sig>
struct ResultOf<Sig, true> {
  using type = typename AnswerValue<
      std::tuple_element_t<Sig::Values::size - 1, typename Sig::Values::Tuple>>::type;
};

}  // namespace detail
}  // namespace zarn::host::dispatch
