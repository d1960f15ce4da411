/*
 * Hashes text to 64 bits and formats the hash as hex. siphash13_text feeds whole 8-byte words to
 * SipState, then one last word made of the tail and the length, and runs three closing rounds
 * before folding the state into the result.
 */
#include "zarn/core/fingerprint.hpp"

#include <fmt/format.h>

#include <bit>

namespace zarn {

namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t siphash13_text(std::string_view text) {
  // The key is all zero, so the initial state is the bare constants.
  SipState s;
  std::string bytes(text);
  bytes.push_back('\xff');
  const std::size_t len = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    std::uint64_t m = 0;
    // Builds the word as little-endian whatever the machine's byte order, so the same text hashes
    // alike on each platform.
    for (int b = 7; b >= 0; --b) m = (m << 8) | static_cast<unsigned char>(bytes[i + b]);
    s.compress(m);
  }
  // The tail is at most 7 bytes, so it never reaches the top byte, which holds the length modulo
  // 256. For "abc" the length is 4 with the 0xFF, and the word is 0x04000000ff636261.
  std::uint64_t last = static_cast<std::uint64_t>(len & 0xff) << 56;
  for (std::size_t b = 0; i + b < len; ++b) {
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
  }
  s.compress(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::string source_fingerprint(std::string_view text) {
  return fmt::format("{:016x}", siphash13_text(text));
}

}  // namespace zarn
