#pragma once

#include <QFuture>
#include <QPromise>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace kestrova::app {

// One background thread that runs its tasks one at a time in the order they were queued; a task
// starts when the previous one has finished, whether that one succeeded or failed. Going away
// finishes the queued tasks first.
class SerialWorker {
 public:
  SerialWorker();
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `task`; the future yields its result or its error. A coroutine on the event loop
  // awaits it without blocking; another thread may wait for it.
  template <typename Task>
  auto run(Task task) -> QFuture<std::invoke_result_t<Task&>> {
    using Result = std::invoke_result_t<Task&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> result = promise->future();
    promise->start();
    enqueue([promise, task = std::move(task)]() mutable {
      try {
        if constexpr (std::is_void_v<Result>) {
          task();
        } else {
          promise->addResult(task());
        }
      } catch (...) {
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
    return result;
  }

 private:
  void enqueue(std::function<void()> task);
  void drain();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestrova::app
