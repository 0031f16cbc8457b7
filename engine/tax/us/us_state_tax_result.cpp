/*
 * Turns a computed state income tax into the result of the state step. The carry-forward and
 * taxable income are set before the first return, so that a state charging nothing still hands
 * them on.
 */
#include "engine/tax/us/us_state_tax_result.h"

#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {

TaxEntityCalculation stateIncomeTaxResult(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack, double tax,
                                          double taxableIncome, const CapitalLossCarryforward& carryforward,
                                          FunctionRef<UsTaxExpenseDetails()> details) {
  TaxEntityCalculation result;
  result.stateCapitalLossCarryforward = carryforward;
  result.stateTaxableIncome = taxableIncome;
  if (!positiveOrNan(tax)) return result;
  result.totalLiability = tax;
  result.stateIncomeTax = tax;
  // The tax figures are already set, so an evaluation without expenses skips only the expense.
  if (!evaluation.keepsExpenses()) return result;
  keepUsTaxExpense(result, evaluation, statePack, "income_tax", tax, details);
  return result;
}

}  // namespace kestrova::engine
