#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "app/reactive/ref.h"

namespace kestrova::app::reactive {

namespace detail {

struct NotifierAttachment;

// What both notifier kinds share: the node they belong to for their whole life.
template <typename T>
class NotifierBase {
 public:
  using ValueType = T;
  virtual ~NotifierBase() = default;

  // False once the node is disposed; a method that awaited something checks it before it
  // publishes, and a dead notifier refuses to publish with a state error.
  bool isLive() const {
    const auto node = node_.lock();
    return node && !node->isDisposed();
  }

 protected:
  NotifierBase() = default;

  // The Ref of the node's current build.
  Ref& ref() const { return liveNode()->currentRef(); }
  AsyncValue<T> asyncState() const { return liveNode()->state(); }
  void publish(AsyncValue<T> state) { liveNode()->publish(std::move(state)); }

 private:
  friend struct NotifierAttachment;

  std::shared_ptr<Node<T>> liveNode() const {
    auto node = node_.lock();
    if (!node || node->isDisposed()) throw engine::StateError("The notifier's container node was disposed.");
    return node;
  }

  std::weak_ptr<Node<T>> node_;
};

// Ties a new notifier to its node; only the notifier recipes do this.
struct NotifierAttachment {
  template <typename T>
  static void attach(NotifierBase<T>& notifier, const std::shared_ptr<Node<T>>& node) {
    notifier.node_ = node;
  }
};

}  // namespace detail

// A node's state with its methods: build() gives the first value (again after every
// invalidation); methods change it with setState, which publishes at once unless the value
// equals the one held.
template <typename T>
class Notifier : public detail::NotifierBase<T> {
 public:
  virtual T build(Ref& ref) = 0;

 protected:
  // The current value; rethrows the build's error.
  T state() const { return this->asyncState().value(); }
  void setState(T value) { this->publish(AsyncValue<T>::data(std::move(value))); }
};

// A notifier whose build is a coroutine: its state is loading until the build settles.
template <typename T>
class AsyncNotifier : public detail::NotifierBase<T> {
 public:
  virtual QCoro::Task<T> build(Ref& ref) = 0;

 protected:
  AsyncValue<T> state() const { return this->asyncState(); }
  void setState(AsyncValue<T> state) { this->publish(std::move(state)); }
};

}  // namespace kestrova::app::reactive
