/*
 * Passes work from other threads to the main loop: post() queues it and attaches an idle source if
 * none is there, and run_one() runs the front item per turn until the queue is empty.
 */
#include "zarn/shell/answer_queue.hpp"

#include <utility>

namespace zarn::shell {

namespace {

// Below GDK's redraw (G_PRIORITY_HIGH_IDLE + 20) and its events (G_PRIORITY_DEFAULT).
constexpr int kPriority = G_PRIORITY_DEFAULT_IDLE;

}  // namespace

AnswerQueue::~AnswerQueue() {
  const std::lock_guard lock(mutex_);
  if (source_ != 0) g_source_remove(source_);
}

void AnswerQueue::post(std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
  if (source_ == 0) source_ = g_idle_add_full(kPriority, run_one, this, nullptr);
}

gboolean AnswerQueue::run_one(gpointer self) {
  auto& queue = *static_cast<AnswerQueue*>(self);
  std::function<void()> work;
  bool more = false;
  {
    const std::lock_guard lock(queue.mutex_);
    work = std::move(queue.queue_.front());
    queue.queue_.pop_front();
    more = !queue.queue_.empty();
    // Cleared under the lock that saw the queue empty, so the next post() attaches a new source.
    if (!more) queue.source_ = 0;
  }
  // Outside the lock, so that the work may call post() itself.
  work();
  return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace zarn::shell
