/*
 * Finds the behaviour registered for a cash policy's type name and has it validate the policy
 * before anything is handed out. decode() starts from JSON and returns the policy, resolve()
 * starts from a policy and returns the implementation, and both go through implementationFor(). An
 * unknown type therefore fails before validation starts.
 */
#include "engine/plan/cash_policy_registry.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {

const CashPolicyRegistry& CashPolicyRegistry::instance() {
  // The lambda fills a local and the static is const, so callers never see a half-filled registry;
  // C++ runs the initializer once even when threads arrive together.
  static const CashPolicyRegistry registry = [] {
    CashPolicyRegistry built;
    built.registerImplementation(std::string(CashRangePolicy::typeName), CashRangePolicyImplementation::shared());
    return built;
  }();
  return registry;
}

void CashPolicyRegistry::registerImplementation(const std::string& type,
                                                std::shared_ptr<const CashPolicyImplementation> implementation) {
  // emplace() keeps an existing entry, so the first registration survives the throw.
  if (!implementations_.emplace(type, std::move(implementation)).second) {
    throw ArgumentError("Duplicate cash policy type: " + type);
  }
}

std::shared_ptr<const CashManagementPolicy> CashPolicyRegistry::decode(const Json& json) const {
  if (!json.is_object()) throw TypeError("Expected an object.");
  const Json* type = jsonread::find(json, "type");
  const auto& implementation = implementationFor(type == nullptr ? "null" : jsonread::valueText(*type));
  auto policy = std::make_shared<const CashManagementPolicy>(CashRangePolicy::fromJson(json));
  implementation->validate(*policy);
  return policy;
}

std::shared_ptr<const CashPolicyImplementation> CashPolicyRegistry::resolve(const CashManagementPolicy& policy) const {
  const auto& implementation = implementationFor(std::string(policy.type()));
  implementation->validate(policy);
  return implementation;
}

const std::shared_ptr<const CashPolicyImplementation>& CashPolicyRegistry::implementationFor(
    const std::string& type) const {
  const auto it = implementations_.find(type);
  if (it == implementations_.end()) throw ArgumentError("Unknown cash policy type: " + type);
  return it->second;
}

}  // namespace kestrova::engine
