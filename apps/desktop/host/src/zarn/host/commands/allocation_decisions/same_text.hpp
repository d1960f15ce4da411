#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zarn::host::commands {

namespace detail {

template <typename Word>
Word word_at(const char* p) {
  Word w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Equal words at both ends of two texts of one length, `sizeof(Word)` to
// twice that: together they cover every byte.
template <typename Word>
bool same_ends(const char* a, const char* b, std::size_t n) {
  return word_at<Word>(a) == word_at<Word>(b) &&
         word_at<Word>(a + n - sizeof(Word)) == word_at<Word>(b + n - sizeof(Word));
}

}  // namespace detail

// Whether two texts are equal. The scan compares dates, symbols, actions and
// account ids a few bytes long, most often two views of one kept text: those
// are told equal by their place, and short texts are compared a word at a
// time rather than through a call to memcmp.
inline bool same_text(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (a.data() == b.data()) return true;
  if (n >= 8 && n <= 16) return detail::same_ends<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4 && n < 8) return detail::same_ends<std::uint32_t>(a.data(), b.data(), n);
  // One to three bytes: the first, the middle and the last cover them all.
  if (n > 0 && n < 4) return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  return a == b;
}

}  // namespace zarn::host::commands
