#include "engine/tax/us/us_state_income_tax.h"

#include <algorithm>
#include <limits>

#include "engine/base/numbers.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_state_social_security.h"
#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {
namespace {

// What a net capital loss may be deducted against, before the rule's own limit.
double capitalLossDeductionCap(const UsaIncomeBreakdown& breakdown, StateCapitalLossOffsetBase base) {
  switch (base) {
    case StateCapitalLossOffsetBase::none: return 0;
    case StateCapitalLossOffsetBase::ordinaryIncome: return std::numeric_limits<double>::infinity();
    case StateCapitalLossOffsetBase::interestAndDividends:
      return breakdown.taxableInterest() + breakdown.qualifiedDividends() + breakdown.nonQualifiedDividends();
  }
  return 0;
}

}  // namespace

TaxEntityCalculation calculateState(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack,
                                    UsPipelineCaches& caches) {
  if (statePack.washingtonTax) return calculateWashington(evaluation, statePack);
  const TaxContext& context = evaluation.context;
  const UsTaxYear& taxYear = evaluation.taxYear;
  const UsaIncomeBreakdown& breakdown = evaluation.breakdown;
  const FederalTaxComputation& computation = evaluation.computation;
  const TaxFilingStatusRule& rule = statePack.ruleFor(context.filingStatus);
  if (statePack.statePipeline || rule.hasAdvancedRuleObjects()) {
    return calculatePipelineState(evaluation, statePack, rule, caches);
  }

  const StateSocialSecurityAdjustment socialSecurity = computeStateSocialSecurityAdjustment(
      context, breakdown, computation, *taxYear.federalPack, statePack, taxYear.year);
  const double deduction = floorAtZero(standardDeductionFor(rule, taxYear.ageCounts));
  const double retirementAdjustment = floorAtZero(
      stateRetirementAdjustment(statePack.stateRetirementDeduction, taxYear.payrollDeferral, computation));
  // Dependants are never recorded, so the dependent exemption adds nothing.
  const double exemptions = rule.personalExemptionAmount;
  const double* adjustmentEntry = statePack.region ? context.stateIncomeAdjustments().find(*statePack.region) : nullptr;
  const double incomeAdjustment = adjustmentEntry ? *adjustmentEntry : 0.0;
  double deductions = floorAtZero(deduction + exemptions + retirementAdjustment + floorAtZero(incomeAdjustment));

  const StateCapitalResult capital =
      resolveStateCapital(context.stateCapitalLossCarryforward, breakdown, computation, statePack);
  double ordinary = stateOrdinaryIncomeBase(breakdown, computation, capital) + floorAtZero(-incomeAdjustment);
  ordinary = floorAtZero(ordinary - socialSecurity.subtraction);
  double preferential = floorAtZero(breakdown.qualifiedDividends() + capital.netLongTermGain);

  // Deductions reduce ordinary income first, preferential income only with what is left.
  if (ordinary > 0 && deductions > 0) {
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
    ordinaryTax = computeProgressiveTax(rule.incomeBrackets, ordinary + preferential);
  }
  double tax = floorAtZero(ordinaryTax + preferentialTax);
  if (socialSecurity.credit > 0) tax = floorAtZero(tax - socialSecurity.credit);

  // Surtaxes come after the credit, on the income after deductions.
  const double taxableIncome = ordinary + preferential;
  double surtaxes = 0;
  for (const StateIncomeSurtaxRule& surtax : statePack.stateIncomeSurtaxes) {
    if (taxableIncome > surtax.threshold) surtaxes += (taxableIncome - surtax.threshold) * surtax.rate;
  }
  tax += surtaxes;

  TaxEntityCalculation result;
  result.stateCapitalLossCarryforward = capital.carryforward;
  result.stateTaxableIncome = taxableIncome;
  if (tax <= 0) return result;
  result.totalLiability = tax;
  result.stateIncomeTax = tax;
  if (!evaluation.buildsEntities()) return result;

  Json notes = {{"jurisdiction", statePack.jurisdictionName},
                {"taxableOrdinaryIncome", ordinary},
                {"taxablePreferentialIncome", preferential}};
  if (statePack.stateCapitalLoss) {
    notes["capitalLossAppliedAgainstOtherIncome"] = capital.lossAppliedAgainstOtherIncome;
    notes["stateCapitalLossCarryforwardShortTerm"] = capital.carryforward.shortTerm;
    notes["stateCapitalLossCarryforwardLongTerm"] = capital.carryforward.longTerm;
  }
  notes["deductionUsed"] = deduction;
  notes["exemptionsApplied"] = exemptions;
  notes["additionalAdjustments"] = retirementAdjustment;
  notes["ordinaryTax"] = ordinaryTax;
  notes["preferentialTax"] = preferentialTax;
  notes["creditsApplied"] = 0.0;
  if (surtaxes > 0) notes["surtaxesApplied"] = surtaxes;
  if (socialSecurity.subtraction > 0) notes["socialSecuritySubtraction"] = socialSecurity.subtraction;
  if (socialSecurity.credit > 0) notes["socialSecurityCredit"] = socialSecurity.credit;
  result.entities.push_back(
      usTaxExpense(statePack, "income_tax", context.filingStatus, taxYear.year, tax, notes, evaluation.time));
  return result;
}

TaxEntityCalculation calculateStateEarlyDistributionTax(const UsTaxEvaluation& evaluation,
                                                        const TaxRulePack& statePack) {
  TaxEntityCalculation result;
  const double earlyDistributions = evaluation.breakdown.earlyDistributionIncome();
  if (!statePack.earlyDistributionTax || !positiveOrNan(earlyDistributions)) return result;
  const double rate = statePack.earlyDistributionTax->rate;
  const double tax = earlyDistributions * rate;
  if (!(tax > 0)) return result;
  result.totalLiability = tax;
  if (evaluation.buildsEntities()) {
    const Json notes = {
        {"jurisdiction", statePack.jurisdictionName}, {"rate", rate}, {"earlyDistributions", earlyDistributions}};
    result.entities.push_back(usTaxExpense(statePack, "early_distribution_tax", evaluation.context.filingStatus,
                                           evaluation.taxYear.year, tax, notes, evaluation.time));
  }
  return result;
}

double stateOrdinaryIncomeBase(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                               const StateCapitalResult& capital) {
  // Only the federally taxable benefits stay, and the state's short-term gain replaces the federal one.
  const double untaxedBenefits = computation.socialSecurityBenefits - computation.taxableSocialSecurity;
  const double base = floorAtZero(breakdown.ordinaryIncome() - untaxedBenefits - computation.shortTermCapitalGains);
  return floorAtZero(base + capital.netShortTermGain - capital.lossAppliedAgainstOtherIncome);
}

StateCapitalResult resolveStateCapital(const std::optional<StateCapitalLossCarryforward>& carriedIn,
                                       const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                       const TaxRulePack& statePack) {
  if (statePack.stateCapitalLoss) {
    return netStateCapitalGainOrLoss(breakdown, stateCarryforwardFor(carriedIn, statePack.region),
                                     *statePack.stateCapitalLoss,
                                     breakdown.preferentialIncome() - breakdown.qualifiedDividends(),
                                     breakdown.shortTermCapitalGains());
  }
  // Without a rule of its own the state follows the federal netting.
  const double longTerm = computation.netLongTermCapitalGain;
  const double difference = computation.federalCapitalGainOrLoss - longTerm;
  return StateCapitalResult{.netShortTermGain = floorAtZero(difference),
                            .netLongTermGain = longTerm,
                            .lossAppliedAgainstOtherIncome = floorAtZero(-difference)};
}

StateCapitalResult netStateCapitalGainOrLoss(const UsaIncomeBreakdown& breakdown,
                                             const std::optional<StateCapitalLossCarryforward>& carryforward,
                                             const StateCapitalLossRule& rule, double longTerm, double shortTerm) {
  if (carryforward) {
    shortTerm -= carryforward->shortTerm;
    longTerm -= carryforward->longTerm;
  }
  if (shortTerm >= 0 && longTerm >= 0) return StateCapitalResult{.netShortTermGain = shortTerm, .netLongTermGain = longTerm};

  double limit = std::min(rule.deductionLimit, capitalLossDeductionCap(breakdown, rule.deductibleAgainst));
  double shortGain = floorAtZero(shortTerm);
  double longGain = floorAtZero(longTerm);
  double shortLoss = floorAtZero(-shortTerm);
  double longLoss = floorAtZero(-longTerm);
  double applied = 0;
  // A short-term loss reaches other income before it offsets the long-term gain.
  if (shortLoss > 0) {
    applied = std::min(limit, shortLoss);
    shortLoss -= applied;
    const double offset = std::min(longGain, shortLoss);
    longGain -= offset;
    shortLoss -= offset;
    limit -= applied;
  }
  // A long-term loss offsets the short-term gain before it reaches other income.
  if (longLoss > 0) {
    const double offset = std::min(shortGain, longLoss);
    shortGain -= offset;
    longLoss -= offset;
    const double deducted = std::min(limit, longLoss);
    applied += deducted;
    longLoss -= deducted;
  }
  return StateCapitalResult{.netShortTermGain = shortGain,
                            .netLongTermGain = longGain,
                            .lossAppliedAgainstOtherIncome = applied,
                            .carryforward = {.longTerm = rule.carryforward ? longLoss : 0.0,
                                             .shortTerm = rule.carryforward ? shortLoss : 0.0}};
}

std::optional<StateCapitalLossCarryforward> stateCarryforwardFor(
    const std::optional<StateCapitalLossCarryforward>& carriedIn, const std::optional<std::string>& region) {
  if (!carriedIn || !region || carriedIn->regionCode != *region) return std::nullopt;
  return carriedIn;
}

double stateRetirementAdjustment(StateRetirementDeductionPolicy policy, double payrollDeferral,
                                 const FederalTaxComputation& computation) {
  switch (policy) {
    case StateRetirementDeductionPolicy::payrollOnly: return payrollDeferral;
    case StateRetirementDeductionPolicy::federal: return floorAtZero(computation.adjustments);
    case StateRetirementDeductionPolicy::none: return 0;
  }
  return 0;
}

}  // namespace kestrova::engine
