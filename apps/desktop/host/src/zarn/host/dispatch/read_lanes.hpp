#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace zarn::host::dispatch {

// The lanes of the reads that run side by side, each lane its own read
// connection. The sync commands' thread takes a lane for each read it starts
// and, before a write, waits until every read started before it has ended:
// no write overtakes a read, and no read a write. A lane runs one read at a
// time and is given back once by the read that took it; a misuse stops the
// program at once, saying so, where it would otherwise wait forever.
class ReadLanes {
 public:
  explicit ReadLanes(std::size_t lanes);

  // A free lane; waits while every lane is running a read.
  std::size_t take();
  void give_back(std::size_t lane);
  // Returns once no read is running.
  void wait_until_idle();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> free_;
  std::vector<bool> taken_;
  const std::size_t lanes_;
};

}  // namespace zarn::host::dispatch
