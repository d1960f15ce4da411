#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zarn::host::commands {

// Values that keep their place while more are added, so that views of them
// stay valid for the store's life, also when the store itself is moved. Each
// run is stored whole in one chunk of fixed size: nothing is ever copied
// again, and no single allocation is large.
template <typename T>
  requires std::is_trivially_copyable_v<T>
class StableStore {
 public:
  explicit StableStore(std::size_t chunk_size) : chunk_size_(chunk_size) {}
  // A copy's views would still point into the original.
  StableStore(const StableStore&) = delete;
  StableStore& operator=(const StableStore&) = delete;
  // What the store moves from keeps no room in the chunks it gave away.
  StableStore(StableStore&& other) noexcept
      : chunk_size_(other.chunk_size_),
        chunks_(std::move(other.chunks_)),
        free_(std::exchange(other.free_, nullptr)),
        room_(std::exchange(other.room_, 0)) {}

  std::span<const T> add(std::span<const T> run) {
    if (run.size() > room_) start_chunk(run.size());
    T* const at = free_;
    std::copy(run.begin(), run.end(), at);
    free_ += run.size();
    room_ -= run.size();
    return {at, run.size()};
  }

  // One value made in its place from `args`: a value built just before and
  // copied in would be read back in wider loads than it was stored with,
  // which stalls.
  template <typename... Args>
  const T& emplace(Args&&... args) {
    if (room_ == 0) start_chunk(1);
    const T& made = *std::construct_at(free_, std::forward<Args>(args)...);
    ++free_;
    --room_;
    return made;
  }

 private:
  // A run longer than a chunk gets a chunk of its own size.
  void start_chunk(std::size_t at_least) {
    const std::size_t size = std::max(chunk_size_, at_least);
    chunks_.push_back(std::make_unique_for_overwrite<T[]>(size));
    free_ = chunks_.back().get();
    room_ = size;
  }

  std::size_t chunk_size_;
  std::vector<std::unique_ptr<T[]>> chunks_;
  T* free_ = nullptr;  // the first unused place of the last chunk
  std::size_t room_ = 0;
};

// Texts that keep their place in the same way.
class TextStore {
 public:
  TextStore() : TextStore(16 * 1024) {}
  explicit TextStore(std::size_t chunk_size) : chars_(chunk_size) {}

  std::string_view add(std::string_view text) {
    const std::span<const char> kept = chars_.add(std::span(text.data(), text.size()));
    return {kept.data(), kept.size()};
  }

 private:
  StableStore<char> chars_;
};

}  // namespace zarn::host::commands
