#pragma once

#include <optional>
#include <string>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/usa_income_breakdown.h"

// What every state computation starts from: the state's ordinary income, its own netting of
// capital gains and losses, and its deduction for retirement contributions.

namespace kestrova::engine {

// The state's ordinary income: federal ordinary income with only the taxable benefits and the
// state's short-term gain in place of the federal one; at least 0.
double stateOrdinaryIncomeBase(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                               const StateCapitalResult& capital);

// The state's netting of gains and losses under its own rule, with the carry-forward of its
// region; the federal netting for a state without one.
StateCapitalResult resolveStateCapital(const std::optional<StateCapitalLossCarryforward>& carriedIn,
                                       const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                       const TaxRulePack& statePack);
StateCapitalResult netStateCapitalGainOrLoss(const UsaIncomeBreakdown& breakdown,
                                             const std::optional<StateCapitalLossCarryforward>& carryforward,
                                             const StateCapitalLossRule& rule, double longTerm, double shortTerm);
// The carry-forward when it was recorded for `region`.
std::optional<StateCapitalLossCarryforward> stateCarryforwardFor(
    const std::optional<StateCapitalLossCarryforward>& carriedIn, const std::optional<std::string>& region);

// What the state deducts for retirement contributions under its policy.
double stateRetirementAdjustment(StateRetirementDeductionPolicy policy, double payrollDeferral,
                                 const FederalTaxComputation& computation);

}  // namespace kestrova::engine
