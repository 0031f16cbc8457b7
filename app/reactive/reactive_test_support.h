#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <coroutine>
#include <exception>
#include <optional>
#include <vector>

#include "app/reactive/async_value.h"

namespace kestrova::app::reactive::testing {

// Runs the turns of the event loop that are queued now and those they queue in turn.
inline void runQueuedTurns() {
  for (int turn = 0; turn < 8; ++turn) QCoreApplication::processEvents();
}

// The outcome of a task, run in a nested event loop. QCoro::waitFor itself never returns when
// the task throws.
template <typename T>
AsyncValue<T> waitForOutcome(QCoro::Task<T> task) {
  auto catching = [](QCoro::Task<T> awaited) -> QCoro::Task<std::optional<AsyncValue<T>>> {
    try {
      co_return AsyncValue<T>::data(co_await awaited);
    } catch (...) {
      co_return AsyncValue<T>::error(std::current_exception(), "the awaited task");
    }
  };
  return *QCoro::waitFor(catching(std::move(task)));
}

// The same for a task without a value: true once it has run to its end.
inline AsyncValue<bool> waitForOutcome(QCoro::Task<> task) {
  return waitForOutcome([](QCoro::Task<> awaited) -> QCoro::Task<bool> {
    co_await std::move(awaited);
    co_return true;
  }(std::move(task)));
}

// A point where a build waits until the test opens it, so that a test decides when each
// async build settles and in which order.
template <typename T>
class Gate {
 public:
  auto wait() {
    struct Awaiter {
      Gate& gate;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> waiting) { gate.waiting_.push_back(waiting); }
      T await_resume() const { return gate.value_; }
    };
    return Awaiter{*this};
  }

  void open(T value) {
    value_ = std::move(value);
    for (const auto waiting : std::exchange(waiting_, {})) waiting.resume();
  }

 private:
  T value_{};
  std::vector<std::coroutine_handle<>> waiting_;
};

}  // namespace kestrova::app::reactive::testing
