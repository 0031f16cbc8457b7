#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/json.h"
#include "engine/plan/cash_management_policy.h"
#include "engine/plan/cash_policy_implementation.h"

namespace kestrova::engine {

// Maps a cash policy's type name to its behaviour.
class CashPolicyRegistry {
 public:
  // Empty; instance() is the one the product uses.
  CashPolicyRegistry() = default;

  // The process-wide registry, built on first use with the range policy under "cashRange" and
  // read-only afterwards, so any thread may use it.
  static const CashPolicyRegistry& instance();

  // ArgumentError "Duplicate cash policy type: <type>" when the type is already present.
  void registerImplementation(const std::string& type, std::shared_ptr<const CashPolicyImplementation> implementation);

  // Reads a policy object by its "type", validates it and returns it. ArgumentError
  // "Unknown cash policy type: <type>" when no implementation is registered under the type;
  // the reader's and the validation's errors otherwise.
  std::shared_ptr<const CashManagementPolicy> decode(const Json& json) const;

  // The implementation of the policy's type, once it has accepted the policy; the check of a
  // policy before a run uses it.
  std::shared_ptr<const CashPolicyImplementation> resolve(const CashManagementPolicy& policy) const;

 private:
  // ArgumentError "Unknown cash policy type: <type>" when none is registered.
  const std::shared_ptr<const CashPolicyImplementation>& implementationFor(const std::string& type) const;

  std::unordered_map<std::string, std::shared_ptr<const CashPolicyImplementation>> implementations_;
};

}  // namespace kestrova::engine
