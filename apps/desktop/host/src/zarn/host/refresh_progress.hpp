#pragma once

#include <cstdint>
#include <mutex>

#include "zarn/host/json/fields.hpp"

namespace zarn::host {

// How far a price refresh has come, read by the page while it runs.
struct RefreshProgress {
  bool running = false;
  std::int64_t done = 0;
  std::int64_t total = 0;
};

constexpr auto fields(json::Of<RefreshProgress>) {
  using P = RefreshProgress;
  return std::tuple{
      json::field("running", &P::running),
      json::field("done", &P::done),
      json::field("total", &P::total),
  };
}

// The one refresh's progress, written by its workers and read by any thread.
class RefreshProgressBoard {
 public:
  void start(std::int64_t total) {
    const std::lock_guard lock(mutex_);
    now_ = {.running = true, .done = 0, .total = total};
  }
  void step() {
    const std::lock_guard lock(mutex_);
    ++now_.done;
  }
  void finish() {
    const std::lock_guard lock(mutex_);
    now_.running = false;
  }
  RefreshProgress read() const {
    const std::lock_guard lock(mutex_);
    return now_;
  }

 private:
  mutable std::mutex mutex_;
  RefreshProgress now_;
};

}  // namespace zarn::host
