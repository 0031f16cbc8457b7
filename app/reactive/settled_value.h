#pragma once

#include <qcoro/qcorotask.h>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

#include "app/reactive/node.h"
#include "engine/base/errors.h"

namespace kestrova::app::reactive::detail {

// Suspends until a loading node has its next data or error. While it waits it counts as a
// listener, so the node is not disposed under it; the waiting coroutine resumes on a later turn
// of the event loop, never inside the publication that settled it.
template <typename T>
class SettledAwaiter {
 public:
  explicit SettledAwaiter(std::shared_ptr<Node<T>> node) : node_(std::move(node)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiting) {
    subscription_ = node_->subscribe(
        [this, waiting](const AsyncValue<T>&, const AsyncValue<T>& next) {
          if (!next.isLoading()) settle(next, waiting);
        },
        [this, waiting] {
          const auto message = node_->name() + " was disposed before it had a value.";
          settle(AsyncValue<T>::error(std::make_exception_ptr(engine::StateError(message)), node_->name()), waiting);
        });
  }

  AsyncValue<T> await_resume() {
    subscription_.cancel();
    return std::move(*outcome_);
  }

 private:
  void settle(const AsyncValue<T>& outcome, std::coroutine_handle<> waiting) {
    if (outcome_) return;
    outcome_ = outcome;
    QTimer::singleShot(0, [waiting] { waiting.resume(); });
  }

  std::shared_ptr<Node<T>> node_;
  std::optional<AsyncValue<T>> outcome_;
  Subscription subscription_;
};

// The node's next settled value: at once when it is not loading, else when it settles.
// Rethrows the node's error.
template <typename T>
QCoro::Task<T> settledValue(std::shared_ptr<Node<T>> node) {
  if (!node->state().isLoading()) co_return node->state().value();
  const AsyncValue<T> settled = co_await SettledAwaiter<T>(node);
  co_return settled.value();
}

}  // namespace kestrova::app::reactive::detail
