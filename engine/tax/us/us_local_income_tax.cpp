#include "engine/tax/us/us_local_income_tax.h"

#include <string>

#include "engine/base/numbers.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/tax_rule_engine.h"
#include "engine/tax/us/us_state_pipeline.h"
#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {

bool isLocalJurisdictionSupported(const TaxRulePackRepository& repository, const TaxJurisdictionKey& key,
                                  std::optional<bool>& decided) {
  if (!decided) decided = repository.supports(key.region(), key.locality());
  return *decided;
}

TaxEntityCalculation calculateLocal(const UsTaxEvaluation& evaluation, const TaxRulePack& localPack,
                                    const TaxEntityCalculation& state) {
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  // Every local pack has a pipeline; the reader refuses one without.
  const LocalTaxPipeline& pipeline = *localPack.unindexed->localPipeline;
  const TaxFilingStatusRule& rule = localPack.ruleFor(evaluation.context.filingStatus);

  double startingIncome = 0;
  switch (pipeline.startingBase) {
    case LocalTaxBaseSource::stateTaxableIncome: startingIncome = state.stateTaxableIncome; break;
    case LocalTaxBaseSource::stateIncomeTax: startingIncome = state.stateIncomeTax; break;
    case LocalTaxBaseSource::earnedIncome: startingIncome = breakdown.earnedIncome(); break;
    case LocalTaxBaseSource::earnedIncomeAfterPayrollDeferrals:
      startingIncome = breakdown.earnedIncome() - evaluation.taxYear.payrollDeferral;
      break;
    case LocalTaxBaseSource::federalAgi: startingIncome = computation.federalAgi; break;
  }
  startingIncome = floorAtZero(startingIncome);
  if (startingIncome == 0) return {};

  double taxable = startingIncome;
  double subtractions = 0;
  double exemptions = 0;
  // Facts are built only for rules that evaluate expressions.
  std::optional<TaxDerivedFacts> facts;
  if (!pipeline.subtractions.empty() || !pipeline.exemptions.empty() || !pipeline.credits.empty() ||
      rule.liabilityMethod) {
    facts = pipelineDerivedFacts(evaluation, localPack, computation.netLongTermCapitalGain, startingIncome);
    facts->ordinaryIncome = computation.taxableOrdinaryIncome;
    facts->preferentialIncome = computation.taxablePreferentialIncome;
    facts->shortTermCapitalGains = breakdown.shortTermCapitalGains();
    facts->longTermCapitalGains = breakdown.preferentialIncome();
    facts->suppliedValues.supply(TaxSuppliedValue::stateTaxableIncome, state.stateTaxableIncome);
    facts->suppliedValues.supply(TaxSuppliedValue::stateIncomeTax, state.stateIncomeTax);
    facts->suppliedValues.supply(TaxSuppliedValue::retirementDistributions, breakdown.retirementDistributions());
    taxable = applyTaxableAdjustments(
        pipeline.subtractions, *facts, [&](double amount) { subtractions += amount; },
        TaxableAdjustmentDirection::subtract, taxable);
    taxable = applyTaxableAdjustments(
        pipeline.exemptions, *facts, [&](double amount) { exemptions += amount; }, TaxableAdjustmentDirection::subtract,
        taxable);
    facts->taxableIncomeBeforeCurrentRule = taxable;
  }
  const double taxBeforeCredits =
      floorAtZero(rule.liabilityMethod ? evaluateTaxLiabilityMethod(*facts, *rule.liabilityMethod, taxable)
                                       : computeProgressiveTax(rule.incomeBrackets, taxable));
  double tax = taxBeforeCredits;
  const double credits = facts ? applyTaxCredits(pipeline.credits, *facts, tax) : 0.0;
  if (tax == 0) return {};

  TaxEntityCalculation result;
  result.totalLiability = tax;
  if (!evaluation.keepsExpenses()) return result;
  keepUsTaxExpense(result, evaluation, localPack, "income_tax", tax, [&] {
    return LocalIncomeTaxDetails{.localBaseSource = pipeline.startingBase,
                                 .localStartingIncome = startingIncome,
                                 .subtractionsApplied = subtractions,
                                 .exemptionsApplied = exemptions,
                                 .taxableIncome = taxable,
                                 .taxBeforeCredits = taxBeforeCredits,
                                 .creditsApplied = credits,
                                 .stateTaxableIncome = state.stateTaxableIncome,
                                 .stateIncomeTax = state.stateIncomeTax,
                                 .federalAgi = computation.federalAgi};
  });
  return result;
}

}  // namespace kestrova::engine
