#include <algorithm>
#include <cmath>

#include "engine/base/numbers.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {
namespace {

// The IRA limit left after the income phase-out: nothing at the end of the range, otherwise
// rounded up to a multiple of 10 and never below 200.
double phasedOutIraLimit(double limit, double magi, const TaxPhaseoutRange& range) {
  if (magi <= range.lower) return limit;
  if (magi >= range.upper) return 0.0;
  const double reduced = limit * (range.upper - magi) / (range.upper - range.lower);
  return std::max(200.0, std::ceil(reduced / 10) * 10);
}

}  // namespace

NetCapitalResult UsTaxRulePackCalculator::netCapitalGainOrLoss(const TaxRulePack& pack,
                                                               const UsaIncomeBreakdown& breakdown) const {
  double shortTerm = breakdown.shortTermCapitalGains();
  double longTerm = breakdown.preferentialIncome() - breakdown.qualifiedDividends();
  if (const auto& carryforward = context_.capitalLossCarryforward) {
    shortTerm -= carryforward->shortTerm;
    longTerm -= carryforward->longTerm;
  }
  const double net = shortTerm + longTerm;
  NetCapitalResult result{.shortTermCapitalGains = breakdown.shortTermCapitalGains()};
  if (net > 0 || std::isnan(net)) {
    result.netLongTermCapitalGain = floorAtZero(std::min(longTerm, net));
    result.netCapitalGainOrLoss = net;
    return result;
  }
  // Deductible losses are used short-term first; the rest carries forward.
  const double loss = -net;
  const double deductible = std::min(pack.capitalLossDeductionLimit, loss);
  const double shortTermLoss = std::min(floorAtZero(-shortTerm), loss);
  const double shortTermUsed = std::min(deductible, shortTermLoss);
  result.netCapitalGainOrLoss = -deductible;
  result.capitalLossApplied = deductible;
  result.longTermLossApplied = deductible - shortTermUsed;
  result.capitalLossCarryforward = {.longTerm = loss - shortTermLoss - result.longTermLossApplied,
                                    .shortTerm = shortTermLoss - shortTermUsed};
  return result;
}

bool UsTaxRulePackCalculator::coveredAtWork(const std::string& userId) const {
  const auto* byType = context_.perUserRetirementContributions.find(userId);
  return byType && contributionOf(*byType, RetirementContributionType::traditional401k) > 0;
}

double UsTaxRulePackCalculator::computeRetirementAdjustments(const TaxRulePack& pack, int64_t year,
                                                             const UsaIncomeBreakdown& breakdown,
                                                             const NetCapitalResult& net) const {
  const auto& contributions = context_.perUserRetirementContributions;
  if (contributions.empty()) return 0.0;
  const double deferral = payrollDeferral(pack, year);
  if (!anyTraditionalIraContribution_) {
    anyTraditionalIraContribution_ = std::any_of(contributions.begin(), contributions.end(), [](const auto& entry) {
      return contributionOf(entry.second, RetirementContributionType::traditionalIra) > 0;
    });
  }
  if (!*anyTraditionalIraContribution_ || !pack.retirement || !pack.retirement->traditionalIra()) return deferral;
  const RetirementContributionLimit& iraLimit = *pack.retirement->traditionalIra();

  std::optional<double> magi;
  double deductions = 0;
  for (const auto& [userId, byType] : contributions) {
    const double contributed = floorAtZero(contributionOf(byType, RetirementContributionType::traditionalIra));
    if (contributed == 0) continue;
    double limit = iraLimit.limitForAge(memberAgeAtYearEnd(userId, year));
    std::optional<TaxPhaseoutRange> range;
    if (coveredAtWork(userId)) {
      if (const auto* statusRange = pack.iraDeductionPhaseouts.find(context_.filingStatus)) range = *statusRange;
    } else if (context_.filingStatus == TaxFilingStatus::marriedFilingJointly &&
               std::any_of(contributions.begin(), contributions.end(), [&](const auto& entry) {
                 return entry.first != userId && coveredAtWork(entry.first);
               })) {
      range = pack.spousalIraDeductionPhaseout;
    }
    if (range) {
      if (!magi) magi = iraPhaseoutMagi(pack, breakdown, net, deferral);
      limit = phasedOutIraLimit(limit, *magi, *range);
    }
    deductions += std::min(contributed, limit);
  }
  return deferral + std::min(deductions, floorAtZero(breakdown.earnedIncome() - deferral));
}

double UsTaxRulePackCalculator::iraPhaseoutMagi(const TaxRulePack& pack, const UsaIncomeBreakdown& breakdown,
                                                const NetCapitalResult& net, double deferral) const {
  const double benefits = breakdown.socialSecurityBenefits();
  const double taxable =
      benefits > 0 ? computeSocialSecurityInclusion(breakdown, net, pack, deferral, benefits).taxableAmount : 0.0;
  return floorAtZero(breakdown.ordinaryIncome() - benefits - net.shortTermCapitalGains +
                     breakdown.qualifiedDividends() + net.netCapitalGainOrLoss - deferral + taxable);
}

double UsTaxRulePackCalculator::seniorDeductionFor(const TaxRulePack& pack, int64_t year, double agi) const {
  if (!pack.seniorDeduction) return 0.0;
  const SeniorDeductionRule& rule = *pack.seniorDeduction;
  if (!rule.applicableTaxYears.contains(year)) return 0.0;
  auto found = seniorDeductionParams_.find(year);
  if (found == seniorDeductionParams_.end()) {
    std::optional<SeniorDeductionParams> params;
    const auto threshold = rule.phaseoutThresholdFor(context_.filingStatus);
    const double eligible = ageCountsAtLeast(year).at(rule.minimumAge).value_or(0.0);
    if (threshold && eligible > 0) {
      const double cap = context_.filingStatus == TaxFilingStatus::marriedFilingJointly ? 2.0 : 1.0;
      params = SeniorDeductionParams{.amountPerEligiblePerson = rule.amountPerEligiblePerson,
                                     .phaseoutRate = rule.phaseoutRate,
                                     .phaseoutThreshold = *threshold,
                                     .eligibleCount = std::min(eligible, cap)};
    }
    found = seniorDeductionParams_.emplace(year, params).first;
  }
  if (!found->second) return 0.0;
  const SeniorDeductionParams& p = *found->second;
  return floorAtZero(p.amountPerEligiblePerson - p.phaseoutRate * floorAtZero(agi - p.phaseoutThreshold)) *
         p.eligibleCount;
}

}  // namespace kestrova::engine
