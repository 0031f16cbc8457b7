#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>

namespace kestrova::app::reactive::detail {

// The identity of one provider, or of one family: shared by every copy of the provider object.
struct ProviderIdentity {
  std::string name;
};

// A family member's key with its type erased; members of one family always share the key type.
class FamilyArgument {
 public:
  virtual ~FamilyArgument() = default;
  virtual bool isLessThan(const FamilyArgument& other) const = 0;
};

template <std::totally_ordered Key>
class TypedFamilyArgument final : public FamilyArgument {
 public:
  explicit TypedFamilyArgument(Key key) : key(std::move(key)) {}
  bool isLessThan(const FamilyArgument& other) const override {
    return key < static_cast<const TypedFamilyArgument&>(other).key;
  }
  const Key key;
};

// Which node of a container a provider refers to: a plain provider, or a family plus its key.
struct NodeKey {
  std::shared_ptr<const ProviderIdentity> identity;
  std::shared_ptr<const FamilyArgument> argument;  // none for a plain provider

  friend bool operator<(const NodeKey& left, const NodeKey& right) {
    if (left.identity != right.identity) return std::less<>()(left.identity.get(), right.identity.get());
    if (!left.argument || !right.argument) return !left.argument && right.argument;
    return left.argument->isLessThan(*right.argument);
  }
};

}  // namespace kestrova::app::reactive::detail
