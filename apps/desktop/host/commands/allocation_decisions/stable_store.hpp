#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zarn::host::commands {

// Values that keep their place while more are added, so that views of them
// stay valid for the store's life, also when the store itself is moved. Each
// run is stored whole in one chunk, and a chunk never grows beyond the room it
// was made with: nothing is ever copied again, and no single allocation is
// large.
template <typename T>
requires std::is_trivially_copyable_v<T>
class StableStore {
 public:
  explicit StableStore(std::size_t chunk_size) : chunk_size_(chunk_size) {}
  // A copy's views would still point into the original.
  StableStore(const StableStore&) = delete;
  StableStore& operator=(const StableStore&) = delete;
  StableStore(StableStore&&) noexcept = default;
  StableStore& operator=(StableStore&&) noexcept = default;

  std::span<const T> add(std::span<const T> run) {
    if (run.empty()) return {};
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < run.size()) {
      // A run longer than a chunk gets a chunk of its own size.
      chunks_.emplace_back().reserve(std::max(chunk_size_, run.size()));
    }
    std::vector<T>& chunk = chunks_.back();
    const std::size_t at = chunk.size();
    chunk.insert(chunk.end(), run.begin(), run.end());
    return std::span<const T>(chunk).subspan(at, run.size());
  }

  const T& add(const T& value) { return add(std::span(&value, 1)).front(); }

 private:
  std::size_t chunk_size_;
  // Moving the outer list moves each chunk's buffer as it is.
  std::vector<std::vector<T>> chunks_;
};

// Texts that keep their place in the same way.
class TextStore {
 public:
  explicit TextStore(std::size_t chunk_size = 16 * 1024) : chars_(chunk_size) {}

  std::string_view add(std::string_view text) {
    const std::span<const char> kept = chars_.add(std::span(text.data(), text.size()));
    return {kept.data(), kept.size()};
  }

 private:
  StableStore<char> chars_;
};

}  // namespace zarn::host::commands
