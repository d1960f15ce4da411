#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace zarn::shell {

// The finished answers on their way to the page, posted from any thread and
// run on the main loop one per turn, below drawing and input: however many
// answers are ready, a frame and a click can come between any two of them.
class AnswerQueue {
 public:
  AnswerQueue() = default;
  // On the main thread; what is still queued is dropped unrun.
  ~AnswerQueue();
  AnswerQueue(const AnswerQueue&) = delete;
  AnswerQueue& operator=(const AnswerQueue&) = delete;

  void post(std::function<void()> work);

 private:
  static gboolean run_one(gpointer self);

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  // The idle source that runs the queue; 0 while none is attached.
  guint source_ = 0;
};

}  // namespace zarn::shell
