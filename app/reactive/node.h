#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/async_value.h"
#include "app/reactive/node_key.h"
#include "app/reactive/subscription.h"
#include "app/reactive/value_equality.h"

namespace kestrova::app::reactive {

class Ref;

namespace detail {

class ContainerCore;

// One provider's (or family member's) place in a container: its build cycle, what its current
// build subscribed to, and whether it may be disposed. The state itself lives in Node<T>.
class NodeBase : public std::enable_shared_from_this<NodeBase> {
 public:
  NodeBase(ContainerCore& core, NodeKey key, std::string name);
  virtual ~NodeBase() = default;
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;

  const std::string& name() const { return name_; }
  const NodeKey& key() const { return key_; }
  std::uint64_t generation() const { return generation_; }
  bool isDisposed() const { return disposed_; }
  bool isDirty() const { return dirty_; }
  bool isBuilding() const { return building_; }
  bool isKeptAlive() const { return keptAlive_; }
  virtual bool hasSubscribers() const = 0;
  // None once the container is gone; a node may outlive it inside a suspended build.
  ContainerCore* core() const { return core_; }

  // Ends the current build (its dispose callbacks and subscriptions) and starts a new one.
  void rebuild();
  // Ends the current build for good and tells waiters that no value will come.
  void dispose();
  void markDirty() { dirty_ = true; }
  void detachFromContainer() { core_ = nullptr; }

  // What the current build registers through its Ref.
  void addDependency(const std::shared_ptr<NodeBase>& dependency) { dependencies_.push_back(dependency); }
  // The nodes from this one to `target` along what the current builds watch, both ends
  // included; empty when `target` is not reached.
  std::vector<const NodeBase*> dependencyPathTo(const NodeBase& target) const;
  void addBuildSubscription(Subscription subscription) { buildSubscriptions_.push_back(std::move(subscription)); }
  void addDisposeCallback(std::function<void()> callback) { disposeCallbacks_.push_back(std::move(callback)); }
  void keepAlive() { keptAlive_ = true; }
  // The Ref of the current build; notifiers reach the container through it.
  Ref& currentRef() const { return *currentRef_; }

 protected:
  virtual void runBuild(const std::shared_ptr<Ref>& ref) = 0;
  virtual void notifyWaitersOfDisposal() = 0;
  void report(std::exception_ptr error, const std::string& context) const;
  // Through the container's delivery; at once when the container is gone.
  void deliver(std::function<void()> tell) const;

 private:
  void endBuild();
  bool findPathTo(const NodeBase& target, std::vector<const NodeBase*>& path,
                  std::vector<const NodeBase*>& visited) const;

  ContainerCore* core_;
  NodeKey key_;
  std::string name_;
  std::uint64_t generation_ = 0;
  bool disposed_ = false;
  bool dirty_ = false;
  bool building_ = false;
  bool keptAlive_ = false;
  std::shared_ptr<Ref> currentRef_;
  std::vector<std::weak_ptr<NodeBase>> dependencies_;
  std::vector<Subscription> buildSubscriptions_;
  std::vector<std::function<void()>> disposeCallbacks_;
};

template <typename T>
using Listener = std::function<void(const AsyncValue<T>& previous, const AsyncValue<T>& next)>;

template <typename T>
class Node;

// How a node of type T builds its value: a function, a coroutine, a notifier, or an override.
template <typename T>
class Recipe {
 public:
  virtual ~Recipe() = default;
  virtual void build(Node<T>& node, const std::shared_ptr<Ref>& ref) const = 0;
};

template <typename T>
class Node final : public NodeBase {
 public:
  Node(ContainerCore& core, NodeKey key, std::string name, std::shared_ptr<const Recipe<T>> recipe)
      : NodeBase(core, std::move(key), std::move(name)), recipe_(std::move(recipe)) {}

  const AsyncValue<T>& state() const { return *state_; }

  // Replaces the state and tells the subscribers of this moment, each behind its own catch, once
  // no build runs (the container's delivery). A listener may end the container: the node lives
  // to the end of the publication, and a disposed node tells nobody more. Data equal (by ==) to
  // the data held changes nothing and is dropped, so nothing downstream hears of it.
  void publish(AsyncValue<T> next) {
    if (repeatsHeldData(next)) return;
    auto previous = std::exchange(state_, std::make_shared<const AsyncValue<T>>(std::move(next)));
    auto tell = [alive = std::static_pointer_cast<Node>(shared_from_this()), previous = std::move(previous),
                 current = state_, subscribers = subscribers_] {
      for (const auto& subscriber : subscribers) {
        if (alive->isDisposed()) return;
        if (!subscriber->active) continue;
        try {
          subscriber->changed(*previous, *current);
        } catch (...) {
          alive->report(std::current_exception(), "a listener of " + alive->name());
        }
      }
    };
    deliver(std::move(tell));
  }

  // `onDisposal` is for waiters that must learn that no value will come.
  Subscription subscribe(Listener<T> changed, std::function<void()> onDisposal = nullptr) {
    auto entry = std::make_shared<Entry>(Entry{std::move(changed), std::move(onDisposal)});
    subscribers_.push_back(entry);
    std::weak_ptr<Node> weakNode = std::static_pointer_cast<Node>(shared_from_this());
    return Subscription([weakNode, entry] {
      entry->active = false;
      if (auto node = weakNode.lock()) node->removeSubscriber(entry);
    });
  }

  bool hasSubscribers() const override { return !subscribers_.empty(); }

  // The notifier object of a notifier provider; it lives as long as the node.
  const std::shared_ptr<void>& notifier() const { return notifier_; }
  void setNotifier(std::shared_ptr<void> notifier) { notifier_ = std::move(notifier); }

 private:
  struct Entry {
    Listener<T> changed;
    std::function<void()> onDisposal;
    bool active = true;
  };

  void runBuild(const std::shared_ptr<Ref>& ref) override { recipe_->build(*this, ref); }

  // Values of a type without == always go out.
  bool repeatsHeldData(const AsyncValue<T>& next) const {
    if constexpr (comparesByValue<T>) {
      return state_->hasData() && next.hasData() && *state_->valueOrNull() == *next.valueOrNull();
    } else {
      return false;
    }
  }

  void notifyWaitersOfDisposal() override {
    const auto subscribers = subscribers_;
    for (const auto& subscriber : subscribers) {
      if (subscriber->active && subscriber->onDisposal) subscriber->onDisposal();
    }
  }

  void removeSubscriber(const std::shared_ptr<Entry>& entry);

  std::shared_ptr<const Recipe<T>> recipe_;
  std::shared_ptr<const AsyncValue<T>> state_ = std::make_shared<const AsyncValue<T>>(AsyncValue<T>::loading());
  std::vector<std::shared_ptr<Entry>> subscribers_;
  std::shared_ptr<void> notifier_;
};

}  // namespace detail
}  // namespace kestrova::app::reactive
