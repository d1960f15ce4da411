#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace zarn::assets {

// One compiled-in front-end file: its request path, its brotli-compressed
// bytes and the size they decode to.
struct StoredAsset {
  std::string_view key;
  std::span<const unsigned char> compressed;
  std::size_t plain_size;
};

// The table generated from the front-end build (sorted by key).
std::span<const StoredAsset> stored_assets();

}  // namespace zarn::assets
