#pragma once

#include <cstdint>
#include <optional>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_year.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The year's capital gains and losses netted with the losses carried in: a net loss is deducted
// up to the pack's limit, short-term first, and the rest carries forward.
NetCapitalResult netCapitalGainOrLoss(const std::optional<CapitalLossCarryforward>& carriedIn, const TaxRulePack& pack,
                                      const UsaIncomeBreakdown& breakdown);

bool hasTraditionalIraContribution(const RetirementContributions& contributions);

// The payroll deferral plus the deductible traditional IRA contributions: each member's limited
// by age and phased out by income when someone is covered at work, all of them together by the
// earned income the deferral leaves.
double computeRetirementAdjustments(const TaxContext& context, const UsTaxYear& taxYear,
                                    const UsaIncomeBreakdown& breakdown, const NetCapitalResult& net);

// The terms of the senior deduction in `year`; none when the pack grants none that year or
// nobody is old enough.
std::optional<SeniorDeductionParams> seniorDeductionParamsFor(TaxFilingStatus status, const TaxRulePack& pack,
                                                              int64_t year, const AgeCountsAtLeast& ages);
// Each eligible person's amount, phased out above the threshold; 0 without terms.
double seniorDeductionFor(const std::optional<SeniorDeductionParams>& params, double agi);

}  // namespace kestrova::engine
