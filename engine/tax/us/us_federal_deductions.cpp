/*
 * Works out federal deductions that depend on other income figures: the capital loss allowed, the
 * retirement adjustments and the senior deduction. Capital netting comes first, because its result
 * is part of the income on which the IRA phase-out is measured. The senior deduction is split in
 * two: its terms depend on year, status and ages, and seniorDeductionFor then applies them to a
 * given income.
 */
#include "engine/tax/us/us_federal_deductions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/numbers.h"
#include "engine/tax/us/us_federal_surtaxes.h"

namespace kestrova::engine {
namespace {

// The IRA limit left after the income phase-out: nothing at the end of the range, otherwise
// rounded up to a multiple of 10 and never below 200.
double phasedOutIraLimit(double limit, double magi, const TaxPhaseoutRange& range) {
  if (magi <= range.lower) return limit;
  if (magi >= range.upper) return 0.0;
  // Only incomes strictly inside the range get here, so the divisor is positive. With a limit of
  // 7,000 and a range of 80,000 to 90,000, an income of 85,430 leaves 3,199, rounded up to 3,200;
  // an income of 89,900 leaves 70, raised to 200.
  const double reduced = limit * (range.upper - magi) / (range.upper - range.lower);
  return std::max(200.0, std::ceil(reduced / 10) * 10);
}

// Coverage is inferred from a positive traditional 401(k) contribution; a member without an entry
// is not covered.
bool coveredAtWork(const RetirementContributions& contributions, const std::string& userId) {
  const auto* byType = contributions.find(userId);
  return byType && contributionOf(*byType, RetirementContributionType::traditional401k) > 0;
}

// The income the IRA phase-out is measured on: the federal income after the deferral, with the
// benefits taxable at that income.
double iraPhaseoutMagi(TaxFilingStatus status, const TaxRulePack& pack, const UsaIncomeBreakdown& breakdown,
                       const NetCapitalResult& net, double deferral) {
  const double benefits = breakdown.socialSecurityBenefits();
  const double taxable =
      benefits > 0 ? computeSocialSecurityInclusion(status, pack, breakdown, net, deferral, benefits).taxableAmount
                   : 0.0;
  // Benefits are taken out whole and only their taxable part is put back. Short-term gains are
  // taken out because the net capital result already includes them. Ordinary income 60,000 with
  // benefits 20,000, short-term gains 1,000, qualified dividends 500, a net loss of 2,000,
  // deferral 5,000 and taxable benefits 17,000 gives 49,500.
  return floorAtZero(breakdown.ordinaryIncome() - benefits - net.shortTermCapitalGains +
                     breakdown.qualifiedDividends() + net.netCapitalGainOrLoss - deferral + taxable);
}

}  // namespace

NetCapitalResult netCapitalGainOrLoss(const std::optional<CapitalLossCarryforward>& carriedIn, const TaxRulePack& pack,
                                      const UsaIncomeBreakdown& breakdown) {
  double shortTerm = breakdown.shortTermCapitalGains();
  double longTerm = breakdown.preferentialIncome() - breakdown.qualifiedDividends();
  if (carriedIn) {
    shortTerm -= carriedIn->shortTerm;
    longTerm -= carriedIn->longTerm;
  }
  const double net = shortTerm + longTerm;
  NetCapitalResult result{.shortTermCapitalGains = breakdown.shortTermCapitalGains()};
  // NaN takes this branch so that it reaches the result. Below, std::min(limit, NaN) would return
  // the limit and turn a bad input into a plausible deduction.
  if (net > 0 || std::isnan(net)) {
    // A short-term loss eats into the long-term gain: -2,000 and 5,000 leave 3,000. When the
    // long-term side is itself a loss, this is 0.
    result.netLongTermCapitalGain = floorAtZero(std::min(longTerm, net));
    result.netCapitalGainOrLoss = net;
    return result;
  }
  // Deductible losses are used short-term first; the rest carries forward.
  const double loss = -net;
  const double deductible = std::min(pack.unindexed->capitalLossDeductionLimit, loss);
  // Capped at the net loss because a long-term gain may have absorbed part of it: short-term
  // -6,000 and long-term 2,000 leave a short-term loss of 4,000.
  const double shortTermLoss = std::min(floorAtZero(-shortTerm), loss);
  const double shortTermUsed = std::min(deductible, shortTermLoss);
  result.netCapitalGainOrLoss = -deductible;
  result.capitalLossApplied = deductible;
  result.longTermLossApplied = deductible - shortTermUsed;
  // What was applied and what is carried add up to the loss. With a limit of 3,000, short-term
  // -2,000 and long-term -5,000, the deduction uses 2,000 short-term and 1,000 long-term, and
  // 4,000 long-term carries forward.
  result.capitalLossCarryforward = {.longTerm = loss - shortTermLoss - result.longTermLossApplied,
                                    .shortTerm = shortTermLoss - shortTermUsed};
  return result;
}

bool hasTraditionalIraContribution(const RetirementContributions& contributions) {
  return std::any_of(contributions.begin(), contributions.end(), [](const auto& entry) {
    return contributionOf(entry.second, RetirementContributionType::traditionalIra) > 0;
  });
}

double computeRetirementAdjustments(const TaxContext& context, const UsTaxYear& taxYear,
                                    const UsaIncomeBreakdown& breakdown, const NetCapitalResult& net) {
  const auto& contributions = context.perUserRetirementContributions;
  if (contributions.empty()) return 0.0;
  const double deferral = taxYear.payrollDeferral;
  const TaxRulePack& pack = *taxYear.federalPack;
  if (!taxYear.anyTraditionalIraContribution || !pack.retirement || !pack.retirement->traditionalIra()) {
    return deferral;
  }
  const RetirementContributionLimit& iraLimit = *pack.retirement->traditionalIra();

  // Computed at most once, when the first member with a phase-out range needs it, since it is the
  // same for all members.
  std::optional<double> magi;
  double deductions = 0;
  for (const auto& [userId, byType] : contributions) {
    const double contributed = floorAtZero(contributionOf(byType, RetirementContributionType::traditionalIra));
    if (contributed == 0) continue;
    double limit = iraLimit.limitForAge(memberAgeAtYearEnd(context.userAccountContext, userId, taxYear.year));
    std::optional<TaxPhaseoutRange> range;
    // A covered member uses the range of the filing status. An uncovered one is phased out only on
    // a joint return where another member is covered. If no range is found, the full age-based
    // limit stands.
    if (coveredAtWork(contributions, userId)) {
      if (const auto* statusRange = pack.unindexed->iraDeductionPhaseouts.find(context.filingStatus))
        range = *statusRange;
    } else if (context.filingStatus == TaxFilingStatus::marriedFilingJointly &&
               std::any_of(contributions.begin(), contributions.end(), [&](const auto& entry) {
                 return entry.first != userId && coveredAtWork(contributions, entry.first);
               })) {
      range = pack.unindexed->spousalIraDeductionPhaseout;
    }
    if (range) {
      if (!magi) magi = iraPhaseoutMagi(context.filingStatus, pack, breakdown, net, deferral);
      limit = phasedOutIraLimit(limit, *magi, *range);
    }
    deductions += std::min(contributed, limit);
  }
  // The earnings cap applies to the IRA part alone. With earned income 10,000, deferral 6,000 and
  // deductions 7,000, only 4,000 of the latter count and the result is 10,000.
  return deferral + std::min(deductions, floorAtZero(breakdown.earnedIncome() - deferral));
}

std::optional<SeniorDeductionParams> seniorDeductionParamsFor(TaxFilingStatus status, const TaxRulePack& pack,
                                                              int64_t year, const AgeCountsAtLeast& ages) {
  if (!pack.unindexed->seniorDeduction) return std::nullopt;
  const SeniorDeductionRule& rule = *pack.unindexed->seniorDeduction;
  if (!rule.applicableTaxYears.contains(year)) return std::nullopt;
  const auto threshold = rule.phaseoutThresholdFor(status);
  const double eligible = ages.at(rule.minimumAge).value_or(0.0);
  // Written as a negation so that a NaN count is rejected along with zero.
  if (!threshold || !(eligible > 0)) return std::nullopt;
  // Limits the count to the filers themselves: three people of age on a joint return count as two.
  const double cap = status == TaxFilingStatus::marriedFilingJointly ? 2.0 : 1.0;
  return SeniorDeductionParams{.amountPerEligiblePerson = rule.amountPerEligiblePerson,
                               .phaseoutRate = rule.phaseoutRate,
                               .phaseoutThreshold = *threshold,
                               .eligibleCount = std::min(eligible, cap)};
}

double seniorDeductionFor(const std::optional<SeniorDeductionParams>& params, double agi) {
  if (!params) return 0.0;
  // The reduction is taken from each person's amount before multiplying, so two people lose it
  // twice. With 5,000 each, a rate of 0.05, a threshold of 100,000 and an income of 120,000, each
  // keeps 4,000 and two get 8,000.
  const double phaseout = params->phaseoutRate * floorAtZero(agi - params->phaseoutThreshold);
  return floorAtZero(params->amountPerEligiblePerson - phaseout) * params->eligibleCount;
}

}  // namespace kestrova::engine
