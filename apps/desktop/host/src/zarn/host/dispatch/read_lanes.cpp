/*
 * Hands out lane numbers from a stack of free ones: take() waits while the stack is empty,
 * wait_until_idle() until it is full again, and give_back() wakes both.
 */
#include "zarn/host/dispatch/read_lanes.hpp"

#include <numeric>

#include "zarn/core/invariant.hpp"

namespace zarn::host::dispatch {

// With 3 lanes free_ holds 2, 1, 0, and take() pops from the back.
ReadLanes::ReadLanes(std::size_t lanes) : free_(lanes), taken_(lanes), lanes_(lanes) {
  // Lane 0 is taken first, so that one read at a time keeps to one connection.
  std::iota(free_.rbegin(), free_.rend(), std::size_t{0});
}

std::size_t ReadLanes::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !free_.empty(); });
  const std::size_t lane = free_.back();
  free_.pop_back();
  ZARN_INVARIANT(lane < lanes_ && !taken_[lane], "a read lane runs one read at a time");
  taken_[lane] = true;
  return lane;
}

void ReadLanes::give_back(std::size_t lane) {
  {
    const std::lock_guard lock(mutex_);
    ZARN_INVARIANT(lane < lanes_ && taken_[lane],
                   "a read lane is given back once, by the read that took it");
    taken_[lane] = false;
    free_.push_back(lane);
  }
  // Waiters with two different conditions share changed_, so waking just one could pick a thread
  // that must go on waiting.
  changed_.notify_all();
}

void ReadLanes::wait_until_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return free_.size() == lanes_; });
}

}  // namespace zarn::host::dispatch
