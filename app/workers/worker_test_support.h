#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <exception>
#include <future>
#include <optional>
#include <vector>

#include "app/workers/worker_pool.h"

namespace kestrova::app::workers::testing {

// A task's value, or its error, once it has ended; the task runs in a nested event loop.
// QCoro::waitFor itself never returns when the task throws.
template <typename T>
struct Ended {
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
Ended<T> waitUntilEnded(QCoro::Task<T> task) {
  auto catching = [](QCoro::Task<T> awaited) -> QCoro::Task<Ended<T>> {
    Ended<T> ended;
    try {
      ended.value = co_await awaited;
    } catch (...) {
      ended.error = std::current_exception();
    }
    co_return ended;
  };
  return QCoro::waitFor(catching(std::move(task)));
}

// Keeps every thread of a pool busy until released, so that a test sees work queued behind it
// wait instead of running on the thread that queued it.
class PoolHold {
 public:
  explicit PoolHold(WorkerPool& pool) {
    for (int thread = 0; thread < pool.threadCount(); ++thread) {
      held_.push_back(pool.run([released = released_] {
        released.wait();
        return 0;
      }));
    }
  }
  ~PoolHold() { release(); }
  PoolHold(const PoolHold&) = delete;
  PoolHold& operator=(const PoolHold&) = delete;

  void release() {
    if (releasing_) return;
    releasing_ = true;
    release_.set_value();
  }

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  bool releasing_ = false;
  std::vector<QCoro::Task<int>> held_;
};

}  // namespace kestrova::app::workers::testing
