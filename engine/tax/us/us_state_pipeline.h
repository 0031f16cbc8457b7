#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/function_ref.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_derived_facts.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The last state-specific adjustments with the packs and wage figures they were built from. The
// wage maps are compared by identity, and the breakdown that owns them is kept so that no other
// map can take their place.
struct StateSpecificAdjustmentsCache {
  struct Key {
    const TaxRulePack* statePack = nullptr;
    const TaxRulePack* federalPack = nullptr;
    double earnedIncomeForSocialSecurity = 0;
    double earnedIncomeForMedicare = 0;
    std::array<const void*, 4> wageMaps{};
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key;
  UsaIncomeBreakdownPtr breakdown;
  std::shared_ptr<const StateSpecificAdjustments> adjustments;
};

// What the state pipeline keeps between the evaluations of one context.
struct UsPipelineCaches {
  StateSpecificAdjustmentsCache stateSpecificAdjustments;
};

// The state's income tax by its pipeline: the starting income, then subtractions, deductions,
// exemptions and addbacks, the liability (by income class where the pipeline has them),
// credits, the Social Security credit and last the surtaxes.
TaxEntityCalculation calculatePipelineState(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack,
                                            const TaxFilingStatusRule& rule, UsPipelineCaches& caches);

// Washington's capital gains excise and, from its start year, its income tax, which credits the
// excise.
TaxEntityCalculation calculateWashington(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack);

// The facts the state and the local pipelines fill alike; `netLongTermGain` gives
// "net_capital_gain" and `startingIncome` the starting and the running taxable income. The
// facts share the breakdown's incomes by type.
TaxDerivedFacts pipelineDerivedFacts(const UsTaxEvaluation& evaluation, const TaxRulePack& pack, double netLongTermGain,
                                     double startingIncome);

enum class TaxableAdjustmentDirection { subtract, add };

// Applies each rule's amount to the running amount (floored at 0) and hands the full amount to
// `onAmount`; returns the final running amount. Each rule sees the running amount before it as
// "taxable_income_before_current_rule", set in `facts` itself.
double applyTaxableAdjustments(const std::vector<TaxAdjustmentRule>& rules, TaxDerivedFacts& facts,
                               FunctionRef<void(double)> onAmount, TaxableAdjustmentDirection direction,
                               double running);

// Takes each credit, capped at what is left, off `tax`; returns the sum taken off. Each credit
// sees the tax before it as "tax_before_current_adjustment", set in `facts` itself.
double applyTaxCredits(const std::vector<TaxAdjustmentRule>& credits, TaxDerivedFacts& facts, double& tax);

// The state's payroll-tax deduction, which its rules may name; the shared empty one when the state
// grants none. The last one is served again while the packs and the wage figures stay the same.
std::shared_ptr<const StateSpecificAdjustments> buildStateSpecificAdjustments(const TaxContext& context,
                                                                              const UsaIncomeBreakdown& breakdown,
                                                                              const TaxRulePack& federalPack,
                                                                              const TaxRulePack& statePack,
                                                                              StateSpecificAdjustmentsCache& cache);

}  // namespace kestrova::engine
