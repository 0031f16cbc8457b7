#pragma once

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/reactive/liveness_token.h"
#include "app/reactive/provider_access.h"
#include "app/reactive/settled_value.h"

namespace kestrova::app::reactive {

// What one build of a node uses to reach the container. Everything it subscribes to, and every
// dispose callback it registers, belongs to that build: a rebuild or disposal ends them. A Ref
// whose build was superseded or disposed refuses further use with a state error; check
// isLive() after every co_await before publishing anything.
class Ref {
 public:
  Ref(std::weak_ptr<detail::NodeBase> node, std::uint64_t generation, std::string name)
      : node_(std::move(node)), generation_(generation), name_(std::move(name)) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // The provider's current view; a new publication of it rebuilds this node.
  template <detail::ProviderObject P>
  auto watch(const P& provider) {
    const auto node = watchedNode(provider);
    self().addBuildSubscription(node->subscribe(rebuildSelfOnChange<typename P::ValueType>()));
    return detail::viewOf<P>(node->state());
  }

  // The provider's current view, without a dependency.
  template <detail::ProviderObject P>
  auto read(const P& provider) {
    return detail::viewOf<P>(dependencyNode(provider)->state());
  }

  // The projection of the provider's view; this node is rebuilt only when a new publication
  // projects to a value that differs (by ==) from the one returned here.
  template <detail::ProviderObject P, typename Projection>
  auto select(const P& provider, Projection projection) {
    using Selected = std::decay_t<std::invoke_result_t<Projection&, const detail::ViewOf<P>&>>;
    const auto node = watchedNode(provider);
    auto selected = std::make_shared<std::optional<Selected>>();
    auto rebuild = rebuildSelfOnChange<typename P::ValueType>();
    self().addBuildSubscription(
        node->subscribe([selected, projection, rebuild](const auto& previous, const auto& next) {
          try {
            if (selected->has_value() && projection(detail::viewOf<P>(next)) == **selected) return;
          } catch (...) {
            // A view that throws (its error) is a change.
          }
          rebuild(previous, next);
        }));
    *selected = projection(detail::viewOf<P>(node->state()));
    return **selected;
  }

  // Calls `listener` with the previous and the new state at every publication while this
  // build lasts.
  template <detail::ProviderObject P>
  void listen(const P& provider, detail::Listener<typename P::ValueType> listener) {
    self().addBuildSubscription(dependencyNode(provider)->subscribe(std::move(listener)));
  }

  // Waits for the provider's settled value (rethrowing its error). This node is rebuilt when
  // the provider starts loading again or changes between settled values, not when the awaited
  // load settles.
  template <detail::AsyncProviderObject P>
  QCoro::Task<typename P::ValueType> watchFuture(const P& provider) {
    const auto node = watchedNode(provider);
    auto rebuild = rebuildSelfOnChange<typename P::ValueType>();
    self().addBuildSubscription(node->subscribe([rebuild](const auto& previous, const auto& next) {
      if (next.isLoading() || !previous.isLoading()) rebuild(previous, next);
    }));
    return detail::settledValue(node);
  }

  // Waits for the provider's settled value and gives its projection. This node is rebuilt only
  // when a later settled value projects to something else (by ==) or is an error; loading
  // never rebuilds it.
  template <detail::AsyncProviderObject P, typename Projection>
  auto selectFuture(const P& provider, Projection projection)
      -> QCoro::Task<std::decay_t<std::invoke_result_t<Projection&, const typename P::ValueType&>>> {
    using T = typename P::ValueType;
    using Selected = std::decay_t<std::invoke_result_t<Projection&, const T&>>;
    struct Selection {
      bool settled = false;  // the first settled value is the one this build awaits
      std::optional<Selected> value;
    };
    const auto node = watchedNode(provider);
    auto selection = std::make_shared<Selection>();
    auto remember = [selection, projection](const AsyncValue<T>& state) {
      selection->settled = true;
      if (state.hasValue()) selection->value = projection(state.value());
    };
    if (!node->state().isLoading()) remember(node->state());
    auto rebuild = rebuildSelfOnChange<T>();
    self().addBuildSubscription(node->subscribe(
        [selection, projection, remember, rebuild](const AsyncValue<T>& previous, const AsyncValue<T>& next) {
          if (next.isLoading()) return;
          if (!selection->settled) return remember(next);
          if (next.hasValue() && selection->value && projection(next.value()) == *selection->value) return;
          rebuild(previous, next);
        }));
    return projectSettled<T, Selected>(node, std::move(projection));
  }

  // Waits for the provider's settled value without a dependency.
  template <detail::AsyncProviderObject P>
  QCoro::Task<typename P::ValueType> readFuture(const P& provider) {
    return detail::settledValue(dependencyNode(provider));
  }

  template <detail::NotifierProviderObject P>
  std::shared_ptr<typename P::NotifierType> notifier(const P& provider) {
    return detail::notifierOf(core(), provider);
  }

  // Marks a provider, a family member or every member of a family for a rebuild next turn.
  template <typename ProviderOrFamily>
  void invalidate(const ProviderOrFamily& target) {
    detail::invalidateIn(core(), target);
  }

  // Keeps this node when nobody listens, until it is invalidated or the container ends.
  void keepAlive() { self().keepAlive(); }
  // Runs when this build ends: at the node's next rebuild or at its disposal.
  void onDispose(std::function<void()> callback) { self().addDisposeCallback(std::move(callback)); }
  void invalidateSelf() { core().invalidate(self()); }

  bool isLive() const { return liveness().isLive(); }
  LivenessToken liveness() const { return LivenessToken(node_, generation_); }
  // The node's name: the provider's, or the family's followed by the key in parentheses.
  const std::string& name() const { return name_; }

 private:
  detail::NodeBase& self() const;
  detail::ContainerCore& core() const;

  // The provider's node, refused when it is building now: it would depend on this build.
  template <detail::ProviderObject P>
  std::shared_ptr<detail::Node<typename P::ValueType>> dependencyNode(const P& provider) {
    auto node = detail::nodeOf(core(), provider);
    if (node->isBuilding()) throwCycle(buildingCycle(*node));
    return node;
  }

  // The provider's node as a dependency of this build, refused when it depends on this node
  // already: the two would rebuild each other, or wait for each other, for ever.
  template <detail::ProviderObject P>
  std::shared_ptr<detail::Node<typename P::ValueType>> watchedNode(const P& provider) {
    auto node = dependencyNode(provider);
    auto& watcher = self();
    if (auto cycle = node->dependencyPathTo(watcher); !cycle.empty()) {
      cycle.insert(cycle.begin(), &watcher);
      throwCycle(cycle);
    }
    watcher.addDependency(node);
    return node;
  }

  // From `building` through the builds it started to `building` again.
  std::vector<const detail::NodeBase*> buildingCycle(const detail::NodeBase& building) const;
  [[noreturn]] static void throwCycle(const std::vector<const detail::NodeBase*>& cycle);

  template <typename T, typename Selected, typename Projection>
  static QCoro::Task<Selected> projectSettled(std::shared_ptr<detail::Node<T>> node, Projection projection) {
    co_return projection(co_await detail::settledValue(std::move(node)));
  }

  // A listener that queues a rebuild of this node, as long as this build is its current one.
  template <typename T>
  detail::Listener<T> rebuildSelfOnChange() const {
    return [liveness = liveness(), node = node_](const AsyncValue<T>&, const AsyncValue<T>&) {
      const auto self = node.lock();
      if (self && liveness.isLive() && self->core() != nullptr) self->core()->invalidate(*self);
    };
  }

  std::weak_ptr<detail::NodeBase> node_;
  std::uint64_t generation_;
  std::string name_;
};

}  // namespace kestrova::app::reactive
