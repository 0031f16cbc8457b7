#pragma once

#include "engine/base/function_ref.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/us_tax_expense_details.h"

namespace kestrova::engine {

// The state's result for `tax` on `taxableIncome`, which carries the state's carry-forward
// whatever the tax. Nothing is charged unless the tax is above 0 or NaN: a NaN tax stays in the
// figures instead of passing for no tax. When expenses are kept, the income tax expense, with
// the details `details` gives when they are built.
TaxEntityCalculation stateIncomeTaxResult(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack, double tax,
                                          double taxableIncome, const CapitalLossCarryforward& carryforward,
                                          FunctionRef<UsTaxExpenseDetails()> details);

}  // namespace kestrova::engine
