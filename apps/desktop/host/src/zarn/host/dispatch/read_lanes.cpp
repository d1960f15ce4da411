#include "zarn/host/dispatch/read_lanes.hpp"

#include <numeric>

namespace zarn::host::dispatch {

ReadLanes::ReadLanes(std::size_t lanes) : free_(lanes), lanes_(lanes) {
  // Lane 0 is taken first, so that one read at a time keeps to one connection.
  std::iota(free_.rbegin(), free_.rend(), std::size_t{0});
}

std::size_t ReadLanes::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !free_.empty(); });
  const std::size_t lane = free_.back();
  free_.pop_back();
  return lane;
}

void ReadLanes::give_back(std::size_t lane) {
  {
    const std::lock_guard lock(mutex_);
    free_.push_back(lane);
  }
  changed_.notify_all();
}

void ReadLanes::wait_until_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return free_.size() == lanes_; });
}

}  // namespace zarn::host::dispatch
