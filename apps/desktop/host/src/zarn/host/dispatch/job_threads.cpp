/*
 * Gives each posted job a thread of its own, whose entry stays in running_ until a later try_post
 * finds its done flag set and joins it, or the destructor joins it.
 */
#include "zarn/host/dispatch/job_threads.hpp"

namespace zarn::host::dispatch {

JobThreads::~JobThreads() {
  const std::lock_guard lock(mutex_);
  for (const auto& job : running_) job->thread.join();
}

void JobThreads::join_finished() {
  std::erase_if(running_, [](const std::unique_ptr<Running>& job) {
    if (!job->done) return false;
    job->thread.join();
    return true;
  });
}

bool JobThreads::try_post(std::function<void()>& job) {
  const std::lock_guard lock(mutex_);
  join_finished();
  // Held apart from the thread, so that a thread never made leaves it intact.
  auto task = std::make_shared<std::function<void()>>(std::move(job));
  auto entry = std::make_unique<Running>();
  try {
    // The thread sets a flag inside the heap-allocated entry, whose address stays the same when
    // the unique_ptr moves into running_.
    entry->thread = std::thread([&done = entry->done, task] {
      (*task)();
      done = true;
    });
  } catch (const std::system_error&) {
    job = std::move(*task);
    return false;
  }
  running_.push_back(std::move(entry));
  return true;
}

}  // namespace zarn::host::dispatch
