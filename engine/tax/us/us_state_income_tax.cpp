/*
 * Computes a state's income tax and its separate tax on early distributions from one evaluated tax
 * year. The income tax first hands packs with Washington's taxes or pipeline rules to their own
 * calculations. Otherwise it nets capital, builds ordinary and preferential income, takes off the
 * deductions, applies the brackets, then the social security credit and last the surtaxes. That
 * order decides the result, since the later steps work on what the earlier ones leave. Both
 * functions return figures, with expense details built on demand.
 */
#include "engine/tax/us/us_state_income_tax.h"

#include <algorithm>
#include <limits>

#include "engine/base/numbers.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_state_income_base.h"
#include "engine/tax/us/us_state_social_security.h"
#include "engine/tax/us/us_state_tax_result.h"
#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {
TaxEntityCalculation calculateState(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack,
                                    UsPipelineCaches& caches) {
  // This comes before the lookup of the filing status rule, so a pack with these taxes does not
  // fail here for lack of one.
  if (statePack.unindexed->washingtonTax) return calculateWashington(evaluation, statePack);
  const TaxContext& context = evaluation.context;
  const UsTaxYear& taxYear = evaluation.taxYear;
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  const TaxFilingStatusRule& rule = statePack.ruleFor(context.filingStatus);
  if (statePack.unindexed->statePipeline || rule.hasAdvancedRuleObjects()) {
    return calculatePipelineState(evaluation, statePack, rule, caches);
  }

  const StateSocialSecurityAdjustment socialSecurity = computeStateSocialSecurityAdjustment(
      context, breakdown, computation, *taxYear.federalPack, statePack, taxYear.year);
  const double deduction = floorAtZero(standardDeductionFor(rule, taxYear.ageCounts()));
  const double retirementAdjustment = floorAtZero(
      stateRetirementAdjustment(statePack.unindexed->stateRetirementDeduction, taxYear.payrollDeferral, computation));
  // Dependants are never recorded, so the dependent exemption adds nothing.
  const double exemptions = rule.personalExemptionAmount;
  const double* adjustmentEntry =
      statePack.unindexed->region ? context.stateIncomeAdjustments().find(*statePack.unindexed->region) : nullptr;
  const double incomeAdjustment = adjustmentEntry ? *adjustmentEntry : 0.0;
  // A positive adjustment counts as a deduction and a negative one is added to ordinary income
  // below; the floors make sure a single amount acts on one side.
  double deductions = floorAtZero(deduction + exemptions + retirementAdjustment + floorAtZero(incomeAdjustment));

  const StateCapitalResult capital =
      resolveStateCapital(context.stateCapitalLossCarryforward, breakdown, computation, statePack);
  double ordinary = stateOrdinaryIncomeBase(breakdown, computation, capital) + floorAtZero(-incomeAdjustment);
  // A subtraction larger than ordinary income is cut off here and does not spill onto preferential
  // income, unlike the deductions.
  ordinary = floorAtZero(ordinary - socialSecurity.subtraction);
  double preferential = floorAtZero(breakdown.qualifiedDividends() + capital.netLongTermGain);

  // Deductions reduce ordinary income first, preferential income only with what is left.
  if (ordinary > 0 && deductions > 0) {
    // With 10,000 of ordinary income, 5,000 of preferential income and 12,000 of deductions,
    // 10,000 is used here and the remaining 2,000 brings preferential income down to 3,000.
    const double used = std::min(deductions, ordinary);
    ordinary -= used;
    deductions -= used;
  }
  if (preferential > 0 && deductions > 0) preferential -= std::min(deductions, preferential);
  ordinary = floorAtZero(ordinary);
  preferential = floorAtZero(preferential);

  double ordinaryTax = 0;
  double preferentialTax = 0;
  if (rule.hasPreferentialIncomeBrackets()) {
    ordinaryTax = computeProgressiveTax(rule.incomeBrackets, ordinary);
    if (preferential > 0) {
      preferentialTax = computePreferentialIncomeTax(*rule.preferentialIncomeBrackets, preferential, ordinary);
    }
  } else {
    // Without preferential brackets both kinds of income share the ordinary ones, and
    // preferentialTax stays 0 even when there is preferential income.
    ordinaryTax = computeProgressiveTax(rule.incomeBrackets, ordinary + preferential);
  }
  double tax = floorAtZero(ordinaryTax + preferentialTax);
  // The credit can bring the bracket tax down to 0 but not below, so an excess does not reduce the
  // surtaxes.
  if (socialSecurity.credit > 0) tax = floorAtZero(tax - socialSecurity.credit);

  // Surtaxes come after the credit, on the income after deductions.
  const double taxableIncome = ordinary + preferential;
  double surtaxes = 0;
  for (const StateIncomeSurtaxRule& surtax : statePack.unindexed->stateIncomeSurtaxes) {
    // A surtax applies to the part above its own threshold, and several add up. At 1 % above
    // 10,000, an income of 30,000 owes 200.
    if (taxableIncome > surtax.threshold) surtaxes += (taxableIncome - surtax.threshold) * surtax.rate;
  }
  tax += surtaxes;

  // The details are passed as a callable that captures these locals by reference, so it must not
  // be kept beyond this call.
  return stateIncomeTaxResult(evaluation, statePack, tax, taxableIncome, capital.carryforward, [&] {
    return StateBracketTaxDetails{.taxableOrdinaryIncome = ordinary,
                                  .taxablePreferentialIncome = preferential,
                                  .capital = capital,
                                  .deductionUsed = deduction,
                                  .exemptionsApplied = exemptions,
                                  .additionalAdjustments = retirementAdjustment,
                                  .ordinaryTax = ordinaryTax,
                                  .preferentialTax = preferentialTax,
                                  .surtaxesApplied = surtaxes,
                                  .socialSecurity = socialSecurity};
  });
}

TaxEntityCalculation calculateStateEarlyDistributionTax(const UsTaxEvaluation& evaluation,
                                                        const TaxRulePack& statePack) {
  TaxEntityCalculation result;
  const double earlyDistributions = evaluation.breakdown.earlyDistributionIncome();
  if (!statePack.unindexed->earlyDistributionTax || !positiveOrNan(earlyDistributions)) return result;
  const double rate = statePack.unindexed->earlyDistributionTax->rate;
  const double tax = earlyDistributions * rate;
  // Written as a negation so that a NaN amount also ends here with an empty result, as does a rate
  // of 0.
  if (!(tax > 0)) return result;
  result.totalLiability = tax;
  // The liability is set before this check, so a run for figures alone still gets the amount.
  if (!evaluation.keepsExpenses()) return result;
  keepUsTaxExpense(result, evaluation, statePack, "early_distribution_tax", tax,
                   [&] { return EarlyDistributionTaxDetails{.rate = rate, .earlyDistributions = earlyDistributions}; });
  return result;
}

}  // namespace kestrova::engine
