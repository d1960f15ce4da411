/*
 * Draws 16 random bytes, forces the version and variant bits, and prints them as lower-case hex.
 */
#include "zarn/host/uuid.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <random>

namespace zarn::host {

std::string new_uuid_v4() {
  std::random_device random;  // a non-deterministic system source, never a seeded generator
  std::array<std::uint8_t, 16> b{};
  for (std::size_t i = 0; i < b.size(); i += 4) {
    const std::uint32_t word = random();
    // Each 32-bit draw fills four bytes, lowest first, so four draws cover all 16.
    for (std::size_t k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  // Only the high bits change: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF below.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 9562 variant
  return fmt::format(
      "{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:"
      "02x}"
      "{:02x}",
      b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
      b[15]);
}

}  // namespace zarn::host
