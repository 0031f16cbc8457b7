#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <typeinfo>

// Checked down-casts for the entity and account hierarchies, after LLVM's isa and dyn_cast. Each
// object stores the kind of its concrete class; each class, and each abstract base that groups
// some, answers `static bool classof(const Base&)` from it. A test is then one field read, where
// dynamic_cast walks the type information.
//
//   if (const auto* income = dynCast<Income>(entity.get())) ...
//   if (isa<BasicEntity>(*entity)) ...

namespace kestrova::engine {

// To is a class below From that can tell its objects apart from From's others.
template <typename To, typename From>
concept KindCastable = std::derived_from<To, From> && requires(const From& object) {
  { To::classof(object) } -> std::same_as<bool>;
};

template <typename To, typename From>
requires KindCastable<To, From>
bool isa(const From& object) {
  return To::classof(object);
}

// `object` as a To; null when it is null or not a To.
template <typename To, typename From>
requires KindCastable<To, From>
const To* dynCast(const From* object) {
  return object != nullptr && To::classof(*object) ? static_cast<const To*>(object) : nullptr;
}

// `object` as a To sharing its ownership; null when it is null or not a To.
template <typename To, typename From>
requires KindCastable<To, std::remove_const_t<From>> std::shared_ptr<const To> dynCast(
    const std::shared_ptr<From>& object) {
  return object != nullptr && To::classof(*object) ? std::static_pointer_cast<const To>(object) : nullptr;
}

// `object` as a To, for callers that know it is one; throws std::bad_cast when it is not, as
// dynamic_cast to a reference does.
template <typename To, typename From>
requires KindCastable<To, From>
const To& cast(const From& object) {
  if (!To::classof(object)) throw std::bad_cast();
  return static_cast<const To&>(object);
}

}  // namespace kestrova::engine
