/*
 * Turns federal income figures into the amounts a state's income tax starts from. Capital has to
 * be netted first, because the ordinary base takes the short-term gain and the applied loss from
 * that result; the retirement deduction is worked out independently. A pack with a capital loss
 * rule nets the gains of the breakdown with a carry-forward of its region, while a pack without
 * one splits the federal result and leaves the carry-forward unread. Applied and carried losses
 * are positive amounts.
 */
#include "engine/tax/us/us_state_income_base.h"

#include <algorithm>
#include <limits>

#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// What a net capital loss may be deducted against, before the rule's own limit.
double capitalLossDeductionCap(const UsaIncomeBreakdown& breakdown, StateCapitalLossOffsetBase base) {
  switch (base) {
    case StateCapitalLossOffsetBase::none: return 0;
    // Infinity leaves the rule's deductionLimit as the sole bound once the caller takes the
    // smaller of the two.
    case StateCapitalLossOffsetBase::ordinaryIncome: return std::numeric_limits<double>::infinity();
    case StateCapitalLossOffsetBase::interestAndDividends:
      return breakdown.taxableInterest() + breakdown.qualifiedDividends() + breakdown.nonQualifiedDividends();
  }
  return 0;
}

}  // namespace

double stateOrdinaryIncomeBase(const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                               const StateCapitalResult& capital) {
  // Only the federally taxable benefits stay, and the state's short-term gain replaces the federal one.
  const double untaxedBenefits = computation.socialSecurityBenefits - computation.taxableSocialSecurity;
  // The floor here keeps a shortfall from eating into the state's short-term gain added below.
  // Income of 40,000 less 11,500 of untaxed benefits and 3,000 of federal short-term gains leaves
  // 25,500.
  const double base = floorAtZero(breakdown.ordinaryIncome() - untaxedBenefits - computation.shortTermCapitalGains);
  return floorAtZero(base + capital.netShortTermGain - capital.lossAppliedAgainstOtherIncome);
}

StateCapitalResult resolveStateCapital(const std::optional<StateCapitalLossCarryforward>& carriedIn,
                                       const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation,
                                       const TaxRulePack& statePack) {
  if (statePack.unindexed->stateCapitalLoss) {
    // Preferential income includes the qualified dividends, so they are taken out to leave the
    // long-term gain.
    return netStateCapitalGainOrLoss(
        breakdown, stateCarryforwardFor(carriedIn, statePack.unindexed->region), *statePack.unindexed->stateCapitalLoss,
        breakdown.preferentialIncome() - breakdown.qualifiedDividends(), breakdown.shortTermCapitalGains());
  }
  // Without a rule of its own the state follows the federal netting.
  const double longTerm = computation.netLongTermCapitalGain;
  // A federal net of 5,000 with 4,000 long-term leaves a short-term gain of 1,000; a net of -3,000
  // without a long-term gain becomes an applied loss of 3,000.
  const double difference = computation.federalCapitalGainOrLoss - longTerm;
  return StateCapitalResult{.netShortTermGain = floorAtZero(difference),
                            .netLongTermGain = longTerm,
                            .lossAppliedAgainstOtherIncome = floorAtZero(-difference)};
}

StateCapitalResult netStateCapitalGainOrLoss(const UsaIncomeBreakdown& breakdown,
                                             const std::optional<StateCapitalLossCarryforward>& carryforward,
                                             const StateCapitalLossRule& rule, double longTerm, double shortTerm) {
  // Subtracting the carried loss can turn a gain into a loss: 1,000 with 3,000 carried in becomes
  // -2,000.
  if (carryforward) {
    shortTerm -= carryforward->shortTerm;
    longTerm -= carryforward->longTerm;
  }
  if (shortTerm >= 0 && longTerm >= 0)
    return StateCapitalResult{.netShortTermGain = shortTerm, .netLongTermGain = longTerm};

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
    // Both losses share one limit. With a limit of 3,000 and losses of 2,000 each, the short-term
    // loss uses 2,000 and the long-term loss can deduct 1,000 more.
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
  // What remains of the losses is carried on, or dropped when the rule has no carry-forward. The
  // regionCode is not filled in here.
  return StateCapitalResult{.netShortTermGain = shortGain,
                            .netLongTermGain = longGain,
                            .lossAppliedAgainstOtherIncome = applied,
                            .carryforward = {.longTerm = rule.carryforward ? longLoss : 0.0,
                                             .shortTerm = rule.carryforward ? shortLoss : 0.0}};
}

std::optional<StateCapitalLossCarryforward> stateCarryforwardFor(
    const std::optional<StateCapitalLossCarryforward>& carriedIn, const std::optional<std::string>& region) {
  // The region codes must match exactly, including case.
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
