#pragma once

#include <fmt/format.h>

#include <qcoro/qcorotask.h>
#include <concepts>
#include <functional>
#include <memory>
#include <string>

#include "app/reactive/override.h"
#include "app/reactive/recipes.h"

namespace kestrova::app::reactive {

namespace detail {

// The parts every provider kind shares: the node it names and the value override.
template <typename T>
class ProviderBase {
 public:
  using ValueType = T;

  const ProviderHandle<T>& handle() const { return handle_; }
  const std::string& name() const { return handle_.name; }

  // Replaces the build with a fixed value (an async provider is then never loading).
  Override overrideWithValue(T value) const {
    return overrideWithRecipe(std::make_shared<ValueRecipe<T>>(std::move(value)));
  }

 protected:
  ProviderBase(std::string name, std::shared_ptr<const Recipe<T>> recipe)
      : handle_{NodeKey{std::make_shared<const ProviderIdentity>(ProviderIdentity{name}), nullptr}, name,
                std::move(recipe)} {}
  explicit ProviderBase(ProviderHandle<T> handle) : handle_(std::move(handle)) {}

  Override overrideWithRecipe(std::shared_ptr<const Recipe<T>> recipe) const {
    return Override{handle_.key, false, [recipe](const NodeKey&) { return recipe; }};
  }

 private:
  ProviderHandle<T> handle_;
};

}  // namespace detail

template <typename P, std::totally_ordered Key>
class Family;

// A value computed synchronously from other providers; watching it gives the value and
// rethrows the build's error.
template <typename T>
class Provider : public detail::ProviderBase<T> {
 public:
  static constexpr bool isAsync = false;
  using Build = std::function<T(Ref&)>;
  template <typename Key>
  using FamilyBuild = std::function<T(Ref&, const Key&)>;

  Provider(std::string name, Build build)
      : detail::ProviderBase<T>(std::move(name), std::make_shared<detail::FunctionRecipe<T>>(std::move(build))) {}

  Override overrideWith(Build build) const {
    return this->overrideWithRecipe(std::make_shared<detail::FunctionRecipe<T>>(std::move(build)));
  }

  template <typename Key>
  static std::shared_ptr<const detail::Recipe<T>> memberRecipe(const FamilyBuild<Key>& build, const Key& key) {
    return std::make_shared<detail::FunctionRecipe<T>>([build, key](Ref& ref) { return build(ref, key); });
  }

 private:
  template <typename P, std::totally_ordered Key>
  friend class Family;
  explicit Provider(detail::ProviderHandle<T> handle) : detail::ProviderBase<T>(std::move(handle)) {}
};

// A value computed by a coroutine; watching it gives its AsyncValue.
template <typename T>
class FutureProvider : public detail::ProviderBase<T> {
 public:
  static constexpr bool isAsync = true;
  using Build = std::function<QCoro::Task<T>(Ref&)>;
  template <typename Key>
  using FamilyBuild = std::function<QCoro::Task<T>(Ref&, const Key&)>;

  FutureProvider(std::string name, Build build)
      : detail::ProviderBase<T>(std::move(name), std::make_shared<detail::CoroutineRecipe<T>>(std::move(build))) {}

  Override overrideWith(Build build) const {
    return this->overrideWithRecipe(std::make_shared<detail::CoroutineRecipe<T>>(std::move(build)));
  }

  template <typename Key>
  static std::shared_ptr<const detail::Recipe<T>> memberRecipe(const FamilyBuild<Key>& build, const Key& key) {
    // The coroutine may keep a reference to `key`: the copy of this lambda that a build runs
    // lives until the build settles.
    return std::make_shared<detail::CoroutineRecipe<T>>([build, key](Ref& ref) { return build(ref, key); });
  }

 private:
  template <typename P, std::totally_ordered Key>
  friend class Family;
  explicit FutureProvider(detail::ProviderHandle<T> handle) : detail::ProviderBase<T>(std::move(handle)) {}
};

// The node of a Notifier N (or AsyncNotifier N); the container makes N once per node life.
template <typename N, typename Recipe, bool IsAsync>
class NotifierProviderOf : public detail::ProviderBase<typename N::ValueType> {
 public:
  using NotifierType = N;
  static constexpr bool isAsync = IsAsync;
  using Make = std::function<std::shared_ptr<N>()>;
  template <typename Key>
  using FamilyBuild = std::function<std::shared_ptr<N>(const Key&)>;

  explicit NotifierProviderOf(
      std::string name, Make make = [] { return std::make_shared<N>(); })
      : detail::ProviderBase<typename N::ValueType>(std::move(name), std::make_shared<Recipe>(std::move(make))) {}

  // Replaces the notifier, for example with a subclass that fakes its build.
  Override overrideWith(Make make) const { return this->overrideWithRecipe(std::make_shared<Recipe>(std::move(make))); }

  template <typename Key>
  static std::shared_ptr<const detail::Recipe<typename N::ValueType>> memberRecipe(const FamilyBuild<Key>& make,
                                                                                   const Key& key) {
    return std::make_shared<Recipe>([make, key] { return make(key); });
  }

 private:
  template <typename P, std::totally_ordered Key>
  friend class Family;
  explicit NotifierProviderOf(detail::ProviderHandle<typename N::ValueType> handle)
      : detail::ProviderBase<typename N::ValueType>(std::move(handle)) {}
};

template <typename N>
using NotifierProvider = NotifierProviderOf<N, detail::NotifierRecipe<N>, false>;
template <typename N>
using AsyncNotifierProvider = NotifierProviderOf<N, detail::AsyncNotifierRecipe<N>, true>;

// Providers of one kind keyed by a value (a plan id): family(key) names one member, and each
// member has its own node. A member's name is the family's followed by the key in parentheses.
template <typename P, std::totally_ordered Key>
class Family {
 public:
  using Build = typename P::template FamilyBuild<Key>;

  Family(std::string name, Build build)
      : identity_(std::make_shared<const detail::ProviderIdentity>(detail::ProviderIdentity{std::move(name)})),
        build_(std::move(build)) {}

  // For notifier families whose notifier is made from the key.
  explicit Family(std::string name) requires requires {
    typename P::NotifierType;
  } : Family(std::move(name), [](const Key& key) { return std::make_shared<typename P::NotifierType>(key); }) {
  }

  P operator()(const Key& key) const {
    return P(detail::ProviderHandle<typename P::ValueType>{
        detail::NodeKey{identity_, std::make_shared<const detail::TypedFamilyArgument<Key>>(key)},
        fmt::format("{}({})", identity_->name, key), P::memberRecipe(build_, key)});
  }

  // Replaces the build of every member.
  Override overrideWith(Build build) const {
    return Override{detail::NodeKey{identity_, nullptr}, true, [build](const detail::NodeKey& member) {
                      const auto& key = static_cast<const detail::TypedFamilyArgument<Key>&>(*member.argument).key;
                      return std::static_pointer_cast<const void>(P::memberRecipe(build, key));
                    }};
  }

  const std::shared_ptr<const detail::ProviderIdentity>& identity() const { return identity_; }

 private:
  std::shared_ptr<const detail::ProviderIdentity> identity_;
  Build build_;
};

}  // namespace kestrova::app::reactive
