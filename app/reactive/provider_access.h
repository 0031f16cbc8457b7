#pragma once

#include <concepts>
#include <memory>
#include <utility>

#include "app/reactive/container_core.h"
#include "engine/base/errors.h"

namespace kestrova::app::reactive::detail {

// What every provider object offers the container: the node it names, its value type, and
// whether watching it gives the AsyncValue (async providers) or the plain value.
template <typename P>
concept ProviderObject = requires(const P& provider) {
  typename P::ValueType;
  { P::isAsync } -> std::convertible_to<bool>;
  { provider.handle() } -> std::convertible_to<const ProviderHandle<typename P::ValueType>&>;
};

template <typename P>
concept AsyncProviderObject = ProviderObject<P> && P::isAsync;

template <typename P>
concept NotifierProviderObject = ProviderObject<P> && requires {
  typename P::NotifierType;
};

template <typename F>
concept FamilyObject = requires(const F& family) {
  { family.identity() } -> std::convertible_to<const std::shared_ptr<const ProviderIdentity>&>;
};

// What watch and read give: the AsyncValue of an async provider, else the value (or its error).
template <ProviderObject P>
auto viewOf(const AsyncValue<typename P::ValueType>& state) {
  if constexpr (P::isAsync) {
    return state;
  } else {
    return state.value();
  }
}

template <ProviderObject P>
using ViewOf = decltype(viewOf<P>(std::declval<const AsyncValue<typename P::ValueType>&>()));

template <ProviderObject P>
std::shared_ptr<Node<typename P::ValueType>> nodeOf(ContainerCore& core, const P& provider) {
  return core.nodeFor(provider.handle());
}

template <NotifierProviderObject P>
std::shared_ptr<typename P::NotifierType> notifierOf(ContainerCore& core, const P& provider) {
  const auto node = nodeOf(core, provider);
  if (!node->notifier()) throw engine::StateError(node->name() + " is overridden with a value and has no notifier.");
  return std::static_pointer_cast<typename P::NotifierType>(node->notifier());
}

template <ProviderObject P>
void invalidateIn(ContainerCore& core, const P& provider) {
  if (const auto node = core.find(provider.handle().key)) core.invalidate(*node);
}

template <FamilyObject F>
void invalidateIn(ContainerCore& core, const F& family) {
  for (const auto& member : core.familyMembers(*family.identity())) core.invalidate(*member);
}

}  // namespace kestrova::app::reactive::detail
