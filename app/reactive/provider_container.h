#pragma once

// State containers for the app core and the screens, on the Qt event loop, main thread only.
//
// A provider is a typed constant naming one piece of state and how to build it: Provider<T>
// (a function of a Ref), FutureProvider<T> (a coroutine), NotifierProvider<N> and
// AsyncNotifierProvider<N> (a Notifier or AsyncNotifier object with methods), and
// Family<P, Key> for one such provider per key. A ProviderContainer holds one node per
// provider and key, made on first use.
//
// - A change propagates only when the value changed: data equal (by ==) to the data a node holds
//   is not published, whether a build or a notifier's setState made it. Every other publication
//   (a new value, a loading phase, an error, any value of a type without ==) rebuilds the nodes
//   that watch it. select/selectFuture rebuild only when the projection changes by ==.
// - Invalidation marks a node dirty; dirty nodes with listeners rebuild on the next turn of the
//   event loop, once however often they were invalidated. Reading a dirty node rebuilds it at once.
// - An async build publishes only while it is its node's current build (see LivenessToken).
// - A node nobody listens to is disposed on the next turn, unless its build called keepAlive().
// - Overrides given to the container replace builds; failures never leave the event loop:
//   builds become error states, throwing listeners go to the ErrorReporter.

#include <qcoro/qcorotask.h>
#include <memory>
#include <vector>

#include "app/reactive/providers.h"

namespace kestrova::app::reactive {

// Holds the state of every provider in use: one node per provider and per family key. Main
// thread only; queued rebuilds and disposals run on later turns of the Qt event loop.
class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  template <detail::ProviderObject P>
  auto read(const P& provider) {
    return detail::viewOf<P>(detail::nodeOf(*core_, provider)->state());
  }

  template <detail::AsyncProviderObject P>
  QCoro::Task<typename P::ValueType> readFuture(const P& provider) {
    return detail::settledValue(detail::nodeOf(*core_, provider));
  }

  // Calls `listener` with the previous and the new state at every publication until the
  // subscription ends; while it lasts the node is not disposed.
  template <detail::ProviderObject P>
  [[nodiscard]] Subscription listen(const P& provider, detail::Listener<typename P::ValueType> listener) {
    return detail::nodeOf(*core_, provider)->subscribe(std::move(listener));
  }

  template <detail::NotifierProviderObject P>
  std::shared_ptr<typename P::NotifierType> notifier(const P& provider) {
    return detail::notifierOf(*core_, provider);
  }

  // Marks a provider, a family member or every member of a family for a rebuild next turn.
  template <typename ProviderOrFamily>
  void invalidate(const ProviderOrFamily& target) {
    detail::invalidateIn(*core_, target);
  }

  // Where throwing listeners and dispose callbacks are reported; by default standard error.
  void setErrorReporter(ErrorReporter reporter);

 private:
  std::unique_ptr<detail::ContainerCore> core_;
};

}  // namespace kestrova::app::reactive
