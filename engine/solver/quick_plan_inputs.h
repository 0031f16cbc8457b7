#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/plan/cash_management_policy.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/entity_allocation.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

struct QuickPlanBuildResult;

// One person of the quick-numbers questionnaire; money is yearly.
struct QuickPlanPersonInputs {
  int64_t currentAge = 0;
  double annualIncome = 0;
  // At most annualIncome.
  double annualSavings = 0;
  std::optional<int64_t> retirementAge;           // the larger of currentAge and 65
  std::optional<int64_t> longevityAge;            // 95
  std::optional<int64_t> socialSecurityClaimAge;  // 67
  // Estimated from birth year, claim age and income when absent.
  std::optional<double> annualSocialSecurity;

  int64_t resolvedRetirementAge() const;
  int64_t resolvedLongevityAge() const;
  int64_t resolvedSocialSecurityClaimAge() const;

  // ArgumentError "<prefix>.<field> …" at the first broken rule.
  void validate(std::string_view prefix) const;
  Json toJson() const;
};

// How savings divide by tax treatment; the three fractions sum to 1.
struct SavingsTaxSplit {
  double taxDeferred = 0.1;
  double taxFree = 0.0;
  double taxable = 0.9;

  void validate(std::string_view prefix) const;
  Json toJson() const;
};

// The portfolio of every investment account a quick plan makes; the fractions sum to 1.
struct QuickPlanAllocation {
  double stock = 0.6;
  double bond = 0.3;
  double cash = 0.1;

  void validate(std::string_view prefix) const;
  Json toJson() const;
  // stock, bond and cash, in that order.
  EntityAllocation toEntityAllocation() const;
};

// Yearly market assumptions; each absent one takes the quick plan's default.
struct QuickPlanAssumptions {
  std::optional<double> inflationRate;                   // 0.03
  std::optional<double> capitalGrowthRate;               // 0.065
  std::optional<double> dividendYield;                   // 0.035
  std::optional<double> cashInterestRate;                // 0.03
  std::optional<double> bondYield;                       // 0.05
  std::optional<double> bondInterestYield;               // 0.035
  std::optional<double> capitalGrowthStandardDeviation;  // 0.19
  std::optional<double> bondYieldStandardDeviation;      // 0.095
  std::optional<double> inflationStandardDeviation;      // 0.04

  bool isEmpty() const;
  void validate(std::string_view prefix) const;
  // The present values only.
  Json toJson() const;
};

// The quick-numbers questionnaire a solve can be asked about instead of a saved plan.
struct QuickPlanInputs {
  QuickPlanPersonInputs primary;
  std::optional<QuickPlanPersonInputs> spouse;
  double totalSavings = 0;
  double annualSpending = 0;
  // Two letters; the saved household's state when absent.
  std::optional<std::string> stateCode;
  // A locality code such as "NY-NYC", or "NONE".
  std::string localityCode = "NONE";
  std::optional<SavingsTaxSplit> taxSplit;
  CashManagementPolicy cashManagementPolicy;
  bool usePreTaxBefore59AndPayPenalty = false;
  std::optional<double> taxableCostBasisFraction;  // 0.3
  std::optional<QuickPlanAllocation> allocation;
  QuickPlanAssumptions assumptions;
  std::string planId;
  std::string planName;

  // ArgumentError "quickInputs.…" (or the cash policy's own message) at the first broken rule.
  void validate() const;
  Json toJson() const;

  // The plan, state and household of the questionnaire, built over the saved state and
  // household (which may be absent); ArgumentError when they cannot be built.
  QuickPlanBuildResult build(const CurrentFinancialState& currentFinancialState,
                             const std::optional<UserAccountContext>& userContext) const;
};

}  // namespace kestrova::engine
