/*
 * Runs queued tasks on one thread. `enqueue` and the destructor change the shared state under the
 * mutex and then wake `drain`, which runs each task with the mutex released, so that more can be
 * queued meanwhile.
 */
#include "app/store/serial_worker.h"

namespace kestrova::app {

// `thread_` is declared last, so the members that `drain` uses exist before it starts.
SerialWorker::SerialWorker() : thread_([this] { drain(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::enqueue(std::function<void()> task) {
  {
    std::lock_guard guard(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialWorker::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // An empty queue here means stopping; while tasks are left, a stop still runs them.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // A task keeps its own error for its future.
    task();
  }
}

}  // namespace kestrova::app
