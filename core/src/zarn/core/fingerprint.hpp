#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn {

// SipHash-1-3 with an all-zero key over the bytes of `text` and one 0xFF byte.
std::uint64_t siphash13_text(std::string_view text);
// The cash-flow fingerprint: that hash as 16 lowercase hex digits.
std::string source_fingerprint(std::string_view text);

}  // namespace zarn
