#pragma once

#include <qcoro/qcorotask.h>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/workers/main_thread.h"

namespace kestrova::app::workers {

// A value that arrives later, completed at most once with a value or an error: the first
// completion wins and later ones are ignored. Main thread only; copies share one result.
template <typename T>
class Completer {
 public:
  bool isCompleted() const { return shared_->completed; }

  void complete(T value) {
    if (shared_->completed) return;
    shared_->value.emplace(std::move(value));
    settle();
  }

  void fail(std::exception_ptr error) {
    if (shared_->completed) return;
    shared_->error = std::move(error);
    settle();
  }

  // The value, or the error rethrown, once completed; awaiting coroutines resume on a later turn.
  QCoro::Task<T> future() const { return awaitResult(shared_); }

 private:
  struct Shared {
    bool completed = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiting;
  };

  struct Completed {
    std::shared_ptr<Shared> shared;
    bool await_ready() const noexcept { return shared->completed; }
    void await_suspend(std::coroutine_handle<> waiting) { shared->waiting.push_back(waiting); }
    void await_resume() const noexcept {}
  };

  static QCoro::Task<T> awaitResult(std::shared_ptr<Shared> shared) {
    // A named awaiter: GCC 12 destroys a temporary one with captures twice.
    Completed completed{shared};
    co_await completed;
    if (shared->error) std::rethrow_exception(shared->error);
    // A copy for each awaiter: QCoro's co_return moves from a non-const lvalue.
    co_return T(*shared->value);
  }

  void settle() {
    shared_->completed = true;
    for (const auto waiting : std::exchange(shared_->waiting, {})) resumeOnMainThread(waiting);
  }

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace kestrova::app::workers
