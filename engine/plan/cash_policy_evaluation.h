#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/plan/cash_management_policy.h"

namespace kestrova::engine {

// The moments at which a run evaluates the cash policy.
enum class CashPolicyPhase {
  retention,   // how much cash automatic investments must leave alone
  restore,     // the monthly restore of the minimum
  surplus,     // the monthly investment of surplus
  settlement,  // the run at the yearly tax event
};

inline constexpr EnumNames<CashPolicyPhase, 4> cashPolicyPhaseNames{"CashPolicyPhase",
                                                                    {"retention", "restore", "surplus", "settlement"}};

inline std::string textForm(CashPolicyPhase value) {
  return cashPolicyPhaseNames.textForm(value);
}

// The cash of the moment a policy is evaluated against.
struct CashPolicyContext {
  // All cash of the household.
  double totalCash = 0;
  // Growth of prices from the policy's base date; 1 when the policy is not inflation-adjusted.
  double inflationFactor = 1;
  // Cash held back for the taxes of automatic investments; 0 at the tax settlement.
  double reservedCash = 0;
};

// How far cash is outside the policy's band, and what the policy does about it.
struct CashPolicyEvaluation {
  std::optional<double> effectiveMinimum;
  std::optional<double> effectiveMaximum;
  double shortfall = 0;
  double surplus = 0;
  double restoreTarget = 0;
  CashShortfallAction shortfallAction = CashShortfallAction::retainIncome;
  CashSurplusAction surplusAction = CashSurplusAction::doNothing;
  bool strictMinimum = false;

  bool operator==(const CashPolicyEvaluation&) const = default;
};

}  // namespace kestrova::engine
