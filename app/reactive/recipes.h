/*
 * Turns what a provider was given (a value, a function, a coroutine or a notifier factory) into
 * states published on its node. Synchronous recipes go through publishOutcome and settle before
 * build() returns. Asynchronous ones go through startAsyncBuild, which publishes loading and
 * leaves a detached coroutine to publish the outcome. Either way an exception from the build
 * becomes an error state named after the Ref.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <exception>
#include <functional>
#include <memory>

#include "app/reactive/notifier.h"
#include "app/reactive/ref.h"

namespace kestrova::app::reactive::detail {

template <typename T>
void publishOutcome(Node<T>& node, const Ref& ref, const std::function<T()>& compute) {
  try {
    node.publish(AsyncValue<T>::data(compute()));
  } catch (...) {
    node.publish(AsyncValue<T>::error(std::current_exception(), ref.name()));
  }
}

// Runs an async build and publishes its outcome only while that build is still the node's
// current one. The Ref lives in this frame for as long as the build may use it.
template <typename T>
QCoro::Task<> publishWhenSettled(std::function<QCoro::Task<T>(Ref&)> build, std::shared_ptr<Ref> ref,
                                 std::weak_ptr<Node<T>> weakNode) {
  // Holds the result so that publishing happens outside the try: an exception thrown by a listener
  // is then not taken for a failed build.
  std::optional<AsyncValue<T>> outcome;
  try {
    outcome = AsyncValue<T>::data(co_await build(*ref));
  } catch (...) {
    outcome = AsyncValue<T>::error(std::current_exception(), ref->name());
  }
  // The node may be gone or rebuilt by now. If build 1 is still waiting when build 2 starts, build
  // 1's Ref is no longer live and its late outcome is dropped.
  const auto node = weakNode.lock();
  if (node && ref->isLive()) node->publish(std::move(*outcome));
}

template <typename T>
void startAsyncBuild(Node<T>& node, const std::shared_ptr<Ref>& ref, std::function<QCoro::Task<T>(Ref&)> build) {
  // Loading must come first: a QCoro task starts running at once, so a build that never suspends
  // publishes its outcome inside the call below, and loading would then overwrite it.
  node.publish(AsyncValue<T>::loadingAfter(node.state()));
  // Detached on purpose: the frame ends itself when the build settles.
  publishWhenSettled<T>(std::move(build), ref, std::static_pointer_cast<Node<T>>(node.shared_from_this()));
}

template <typename T>
class ValueRecipe final : public Recipe<T> {
 public:
  explicit ValueRecipe(T value) : value_(std::move(value)) {}
  void build(Node<T>& node, const std::shared_ptr<Ref>&) const override { node.publish(AsyncValue<T>::data(value_)); }

 private:
  T value_;
};

template <typename T>
class FunctionRecipe final : public Recipe<T> {
 public:
  explicit FunctionRecipe(std::function<T(Ref&)> function) : function_(std::move(function)) {}
  void build(Node<T>& node, const std::shared_ptr<Ref>& ref) const override {
    publishOutcome<T>(node, *ref, [&] { return function_(*ref); });
  }

 private:
  std::function<T(Ref&)> function_;
};

template <typename T>
class CoroutineRecipe final : public Recipe<T> {
 public:
  explicit CoroutineRecipe(std::function<QCoro::Task<T>(Ref&)> coroutine) : coroutine_(std::move(coroutine)) {}
  // The coroutine function is copied into the build's frame, so its captures last until the build
  // settles.
  void build(Node<T>& node, const std::shared_ptr<Ref>& ref) const override { startAsyncBuild(node, ref, coroutine_); }

 private:
  std::function<QCoro::Task<T>(Ref&)> coroutine_;
};

// Makes the notifier on the node's first build; later builds reuse it.
template <typename N>
std::shared_ptr<N> notifierFor(Node<typename N::ValueType>& node, const std::function<std::shared_ptr<N>()>& make) {
  if (node.notifier()) return std::static_pointer_cast<N>(node.notifier());
  // If the factory throws, nothing is stored on the node and the next build calls it again.
  auto notifier = make();
  NotifierAttachment::attach<typename N::ValueType>(
      *notifier, std::static_pointer_cast<Node<typename N::ValueType>>(node.shared_from_this()));
  node.setNotifier(notifier);
  return notifier;
}

template <typename N>
class NotifierRecipe final : public Recipe<typename N::ValueType> {
 public:
  using T = typename N::ValueType;
  explicit NotifierRecipe(std::function<std::shared_ptr<N>()> make) : make_(std::move(make)) {}
  void build(Node<T>& node, const std::shared_ptr<Ref>& ref) const override {
    // The notifier is made inside the callback so that a throwing factory also ends as an error
    // state.
    publishOutcome<T>(node, *ref, [&] { return notifierFor(node, make_)->build(*ref); });
  }

 private:
  std::function<std::shared_ptr<N>()> make_;
};

template <typename N>
class AsyncNotifierRecipe final : public Recipe<typename N::ValueType> {
 public:
  using T = typename N::ValueType;
  explicit AsyncNotifierRecipe(std::function<std::shared_ptr<N>()> make) : make_(std::move(make)) {}
  void build(Node<T>& node, const std::shared_ptr<Ref>& ref) const override {
    std::shared_ptr<N> notifier;
    // A failing factory publishes its error directly, without a loading state first.
    try {
      notifier = notifierFor(node, make_);
    } catch (...) {
      node.publish(AsyncValue<T>::error(std::current_exception(), ref->name()));
      return;
    }
    // The captured pointer keeps the notifier alive while its coroutine is suspended, even if the
    // node lets go of it.
    startAsyncBuild<T>(node, ref, [notifier](Ref& buildRef) { return notifier->build(buildRef); });
  }

 private:
  std::function<std::shared_ptr<N>()> make_;
};

}  // namespace kestrova::app::reactive::detail
