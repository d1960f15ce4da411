/*
 * A fixed set of threads takes jobs from one queue in the order they were posted, and the
 * destructor returns once the queue is drained and every thread has ended.
 */
#include "zarn/host/dispatch/worker_pool.hpp"

namespace zarn::host::dispatch {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work_loop(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Every idle worker has to see stopping_, or its join would never return.
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work_loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Calls taken before shutdown are still answered.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs with the lock released, so that other workers can take jobs and callers can post
    // meanwhile.
    job();
  }
}

}  // namespace zarn::host::dispatch
