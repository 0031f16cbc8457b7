#pragma once

#include <memory>

#include "engine/plan/cash_management_policy.h"
#include "engine/plan/cash_policy_evaluation.h"

namespace kestrova::engine {

// The behaviour of one kind of cash policy, kept apart from its data.
class CashPolicyImplementation {
 public:
  virtual ~CashPolicyImplementation() = default;

  // Returns when the policy is usable; otherwise throws ArgumentError with a fixed message
  // that the cash policy editor recognises.
  virtual void validate(const CashManagementPolicy& policy) const = 0;
  // Does not repeat the checks of validate.
  virtual CashPolicyEvaluation evaluate(const CashManagementPolicy& policy, const CashPolicyContext& context) const = 0;
};

// The range policy's behaviour. Stateless: every caller shares `shared()`.
class CashRangePolicyImplementation final : public CashPolicyImplementation {
 public:
  static std::shared_ptr<const CashRangePolicyImplementation> shared();

  void validate(const CashManagementPolicy& policy) const override;
  CashPolicyEvaluation evaluate(const CashManagementPolicy& policy, const CashPolicyContext& context) const override;
};

}  // namespace kestrova::engine
