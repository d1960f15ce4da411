/*
 * Runs each job on a thread of its own and joins finished threads at the next post.
 */
#include "dispatch/job_threads.hpp"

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

// The lambda keeps a reference to done, which stays valid because each entry is allocated
// separately.
void JobThreads::post(std::function<void()> job) {
  const std::lock_guard lock(mutex_);
  join_finished();
  auto& entry = *running_.emplace_back(std::make_unique<Running>());
  entry.thread = std::thread([&done = entry.done, job = std::move(job)] {
    job();
    done = true;
  });
}

}  // namespace zarn::host::dispatch
