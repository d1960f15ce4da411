#include "zarn/host/commands/allocation_decisions/same_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using zarn::host::commands::same_text;

// Every length the word comparisons cover and a little beyond, with one byte
// changed at each place in turn: a change anywhere must be seen, whichever
// words the length is compared as.
TEST(SameText, AgreesWithTheTextsComparedByteForByte) {
  for (std::size_t length = 0; length <= 20; ++length) {
    std::string a;
    for (std::size_t i = 0; i < length; ++i) a += static_cast<char>('A' + i);
    const std::string copy = a;
    EXPECT_TRUE(same_text(a, copy)) << length;
    EXPECT_TRUE(same_text(a, a)) << length;
    EXPECT_FALSE(same_text(a, a + "Z")) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string changed = a;
      changed[at] = '\xff';
      EXPECT_FALSE(same_text(a, changed)) << length << " at " << at;
    }
  }
}

// Views of one text at one place are equal by their place, but one that is
// shorter, or starts elsewhere, is compared by its bytes.
TEST(SameText, ViewsOfOneText) {
  const std::string_view text = "SELLSELL";
  EXPECT_TRUE(same_text(text.substr(0, 4), text.substr(4, 4)));
  EXPECT_FALSE(same_text(text.substr(0, 4), text.substr(0, 3)));
  EXPECT_FALSE(same_text(text.substr(0, 4), text.substr(1, 4)));
}
