#pragma once

#include <cstdint>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// Salary deferred into traditional 401(k)s in `year`: each member's contribution capped at the
// federal pack's limit for their age; 0 without contributions or a limit.
double payrollDeferral(const TaxContext& context, const TaxRulePack& federalPack, int64_t year);

// A state's deduction of payroll taxes: each member's explicit figures where the context has
// them, otherwise what their wages would have had withheld; capped per person.
PayrollTaxDeductionComputation computePayrollTaxDeduction(const TaxContext& context,
                                                          const UsaIncomeBreakdown& breakdown,
                                                          const TaxRulePack& federalPack,
                                                          const PayrollTaxDeductionRule& rule);

}  // namespace kestrova::engine
