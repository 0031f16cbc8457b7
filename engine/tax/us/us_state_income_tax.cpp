#include <algorithm>
#include <limits>

#include "engine/base/numbers.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/tax_rule_engine.h"
#include "engine/tax/us/us_tax_expense.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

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

TaxEntityCalculation UsTaxRulePackCalculator::calculateState(const UsaIncomeBreakdown& breakdown,
                                                             const FederalTaxComputation& computation,
                                                             const TaxRulePack& federalPack, bool build,
                                                             const TaxRulePack& statePack, const DateTime& time,
                                                             int64_t year) const {
  if (statePack.washingtonTax) return calculateWashington(breakdown, computation, build, statePack, time, year);
  const TaxFilingStatusRule& rule = statePack.ruleFor(context_.filingStatus);
  if (statePack.statePipeline || rule.hasAdvancedRuleObjects()) {
    return calculateAdvancedState(breakdown, computation, federalPack, build, statePack, time, rule, year);
  }

  const StateSocialSecurityAdjustment socialSecurity =
      computeStateSocialSecurityAdjustment(breakdown, computation, federalPack, statePack, year);
  const double deduction = floorAtZero(standardDeductionFor(rule, year));
  const double retirementAdjustment =
      floorAtZero(stateRetirementAdjustment(statePack, federalPack, year, computation));
  // Dependants are never recorded, so the dependent exemption adds nothing.
  const double exemptions = rule.personalExemptionAmount;
  const double* adjustmentEntry = statePack.region ? context_.stateIncomeAdjustments().find(*statePack.region) : nullptr;
  const double incomeAdjustment = adjustmentEntry ? *adjustmentEntry : 0.0;
  double deductions = floorAtZero(deduction + exemptions + retirementAdjustment + floorAtZero(incomeAdjustment));

  const StateCapitalResult capital = resolveStateCapital(breakdown, computation, statePack);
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
  if (!build) return result;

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
  result.entities.push_back(usTaxExpense(statePack, "income_tax", context_.filingStatus, year, tax, notes, time));
  return result;
}

EntityPtr UsTaxRulePackCalculator::stateEarlyDistributionExpense(const UsaIncomeBreakdown& breakdown,
                                                                 const TaxRulePack& statePack, const DateTime& time,
                                                                 int64_t year, double amount) const {
  // Called only for a pack with an early-distribution rule.
  const Json notes = {{"jurisdiction", statePack.jurisdictionName},
                      {"rate", statePack.earlyDistributionTax->rate},
                      {"earlyDistributions", breakdown.earlyDistributionIncome()}};
  return usTaxExpense(statePack, "early_distribution_tax", context_.filingStatus, year, amount, notes, time);
}

double UsTaxRulePackCalculator::stateOrdinaryIncomeBase(const UsaIncomeBreakdown& breakdown,
                                                        const FederalTaxComputation& computation,
                                                        const StateCapitalResult& capital) const {
  // Only the federally taxable benefits stay, and the state's short-term gain replaces the federal one.
  const double untaxedBenefits = computation.socialSecurityBenefits - computation.taxableSocialSecurity;
  const double base = floorAtZero(breakdown.ordinaryIncome() - untaxedBenefits - computation.shortTermCapitalGains);
  return floorAtZero(base + capital.netShortTermGain - capital.lossAppliedAgainstOtherIncome);
}

StateCapitalResult UsTaxRulePackCalculator::resolveStateCapital(const UsaIncomeBreakdown& breakdown,
                                                                const FederalTaxComputation& computation,
                                                                const TaxRulePack& statePack) const {
  if (statePack.stateCapitalLoss) {
    return netStateCapitalGainOrLoss(breakdown, stateCarryforwardFor(statePack.region), *statePack.stateCapitalLoss,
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

StateCapitalResult UsTaxRulePackCalculator::netStateCapitalGainOrLoss(
    const UsaIncomeBreakdown& breakdown, const std::optional<StateCapitalLossCarryforward>& carryforward,
    const StateCapitalLossRule& rule, double longTerm, double shortTerm) const {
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

std::optional<StateCapitalLossCarryforward> UsTaxRulePackCalculator::stateCarryforwardFor(
    const std::optional<std::string>& region) const {
  const auto& carryforward = context_.stateCapitalLossCarryforward;
  if (!carryforward || !region || carryforward->regionCode != *region) return std::nullopt;
  return carryforward;
}

double UsTaxRulePackCalculator::stateRetirementAdjustment(const TaxRulePack& statePack, const TaxRulePack& federalPack,
                                                          int64_t year,
                                                          const FederalTaxComputation& computation) const {
  switch (statePack.stateRetirementDeduction) {
    case StateRetirementDeductionPolicy::payrollOnly: return payrollDeferral(federalPack, year);
    case StateRetirementDeductionPolicy::federal: return floorAtZero(computation.adjustments);
    case StateRetirementDeductionPolicy::none: return 0;
  }
  return 0;
}

std::shared_ptr<const TaxIncomeTypeAmounts> UsTaxRulePackCalculator::namedIncomeTypeAmounts(
    const UsaIncomeTypeAmounts& amounts) const {
  // Compared by content: an address alone could be reused by a later map.
  if (!lastNamedIncomeTypeAmounts_ || !(*lastNamedIncomeTypeAmounts_ == amounts)) {
    lastNamedIncomeTypeAmounts_ = std::make_shared<const TaxIncomeTypeAmounts>(amounts);
  }
  return lastNamedIncomeTypeAmounts_;
}

double UsTaxRulePackCalculator::applyTaxableAdjustments(const std::vector<TaxAdjustmentRule>& rules,
                                                        const TaxDerivedFacts& facts,
                                                        const std::function<void(double)>& onAmount, bool subtract,
                                                        double running) const {
  for (const TaxAdjustmentRule& rule : rules) {
    const double amount = evaluateTaxValueRule(
        rule.amount,
        facts.copyWith({.taxableIncomeBeforeCurrentRule = running, .taxBeforeCurrentAdjustment = std::nullopt}));
    running = floorAtZero(subtract ? running - amount : running + amount);
    // The full amount, even when the running amount could absorb less.
    onAmount(amount);
  }
  return running;
}

}  // namespace kestrova::engine
