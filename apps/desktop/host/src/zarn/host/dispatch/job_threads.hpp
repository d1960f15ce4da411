#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace zarn::host::dispatch {

// Runs every job at once on a thread of its own, for jobs that mostly wait
// (a network answer, up to its timeout): however many of them hang, the next
// one does not queue behind them.
class JobThreads {
 public:
  JobThreads() = default;
  // Waits for the jobs still running.
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  // Starts `job` on a new thread. False when the system gives no thread:
  // `job` is then left as it was, for the caller to run some other way.
  bool try_post(std::function<void()>& job);

 private:
  struct Running {
    std::atomic<bool> done = false;
    std::thread thread;
  };
  // Joins the threads whose jobs have ended; called with mutex_ held.
  void join_finished();

  std::mutex mutex_;
  std::list<std::unique_ptr<Running>> running_;
};

}  // namespace zarn::host::dispatch
