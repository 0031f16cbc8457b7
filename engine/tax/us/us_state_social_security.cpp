/*
 * Works out what a state takes off income or off tax for the federally taxable part of Social
 * Security benefits. The federal figures arrive ready made, and the state pack either names a
 * method, matched by its string, or gives a flat exclusion rate. A method fills subtraction or
 * credit and leaves the other at 0. The two methods that depend on age first divide the taxable
 * amount among the benefit owners, then add up what each household member may take off.
 */
#include "engine/tax/us/us_state_social_security.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

double statusAmountOrZero(const TaxStatusAmountMap& amounts, TaxFilingStatus status) {
  const double* amount = amounts.find(status);
  return amount ? *amount : 0.0;
}

// Months from the birth month to full retirement age, by birth year.
int64_t fullRetirementAgeMonths(int64_t birthYear) {
  // 792 months are 66 years and 804 are 67. Each birth year between adds two months, so 1959 gives
  // 792 + 10 = 802.
  if (birthYear <= 1954) return 792;
  if (birthYear >= 1960) return 804;
  return 792 + 2 * (birthYear - 1954);
}

// Whether the member reaches full retirement age by December of `year`.
bool reachesFullRetirementAgeBy(const UserProfile& member, int64_t year) {
  // Counts months from year 0 with January as 0. March 1959 gives 23510 + 802 = 24312, which is
  // January 2026 and one past December 2025 (24311).
  const int64_t month = member.birthYear * 12 + (member.birthMonth - 1) + fullRetirementAgeMonths(member.birthYear);
  return month <= year * 12 + 11;
}

// Fraction of the taxable benefits a state keeps out of income as income rises from the
// threshold to the end of the phase-out.
double linearPhaseoutFraction(double agi, double threshold, double end) {
  // From 75,000 to 100,000, an AGI of 80,000 keeps 20,000 / 25,000 = 0.8. An end at or below the
  // threshold cannot serve as a divisor, so it makes a cut-off at the threshold.
  if (end > threshold) return std::clamp((end - agi) / (end - threshold), 0.0, 1.0);
  return agi <= threshold ? 1.0 : 0.0;
}

}  // namespace

StateSocialSecurityAdjustment computeStateSocialSecurityAdjustment(const TaxContext& context,
                                                                   const UsaIncomeBreakdown& breakdown,
                                                                   const FederalTaxComputation& computation,
                                                                   const TaxRulePack& federalPack,
                                                                   const TaxRulePack& statePack, int64_t year) {
  const double taxable = computation.taxableSocialSecurity;
  // Negated so that NaN also returns no adjustment.
  if (!(taxable > 0)) return {};
  if (!statePack.unindexed->stateSocialSecurity) {
    return {.subtraction = taxable * statePack.unindexed->stateSocialSecurityExclusionRate};
  }
  const StateSocialSecurityRule& rule = *statePack.unindexed->stateSocialSecurity;
  const TaxFilingStatus status = context.filingStatus;
  const double agi = computation.federalAgi;
  const double benefits = breakdown.socialSecurityBenefits();
  const double threshold = rule.thresholdFor(status);
  const double provisionalIncome = floorAtZero(agi - taxable + 0.5 * benefits);

  // Sums each owner's share as `shareOf` weighs it for the member; owners outside the
  // household take no part.
  const auto sumOverMembers = [&](const auto& shareOf) {
    double sum = 0;
    // Without a household there are no birth dates to test, so the methods based on age subtract
    // nothing.
    if (!context.userAccountContext) return sum;
    for (const auto& [ownerId, share] : taxableSocialSecurityByOwner(breakdown, taxable)) {
      if (const auto member = context.userAccountContext->byId(ownerId)) sum += shareOf(*member, share);
    }
    return sum;
  };

  const std::string& method = rule.method;
  if (method == "agi_threshold") return {.subtraction = agi <= threshold ? taxable : 0.0};
  if (method == "linear_phaseout") {
    // A status without an end uses the threshold as its end, which turns the phase-out into a
    // cut-off.
    const double* end = rule.phaseoutEndByStatus.find(status);
    return {.subtraction = taxable * linearPhaseoutFraction(agi, threshold, end ? *end : threshold)};
  }
  if (method == "colorado_age_based") {
    return {.subtraction = sumOverMembers([&](const UserProfile& member, double share) {
              const int64_t age = member.ageAtYearEnd(year);
              if (age >= 65) return share;
              // The cap limits each member's share, not the household's sum.
              if (age >= 55) return agi <= threshold ? share : std::min(share, rule.capAboveThreshold);
              return 0.0;
            })};
  }
  if (method == "connecticut_worksheet") {
    // An AGI equal to the threshold already goes through the worksheet, whereas agi_threshold
    // still subtracts everything there.
    if (agi < threshold) return {.subtraction = taxable};
    const auto& taxability = federalPack.unindexed->socialSecurityTaxability;
    const double tier1 = taxability ? taxability->tier1ThresholdFor(status).value_or(0.0) : 0.0;
    const double reduction = std::min(taxable, 0.25 * std::min(benefits, floorAtZero(provisionalIncome - tier1)));
    return {.subtraction = floorAtZero(taxable - reduction)};
  }
  if (method == "minnesota_greater_of") {
    const double step = rule.simplifiedPhaseoutStep;
    // A step that has begun counts in full: 5,000 over with a step of 4,000 is 2 steps. A step of
    // 0 or less counts none, which avoids the division and keeps the whole taxable amount.
    const double steps = agi > threshold && step > 0 ? std::ceil((agi - threshold) / step) : 0.0;
    const double simplified = std::clamp(1 - steps * rule.simplifiedPhaseoutRate, 0.0, 1.0) * taxable;
    const double alternateThreshold = statusAmountOrZero(rule.alternateThresholdsByStatus, status);
    const double alternateMaximum = statusAmountOrZero(rule.alternateMaximumsByStatus, status);
    const double alternate =
        std::min(taxable, floorAtZero(alternateMaximum - floorAtZero(provisionalIncome - alternateThreshold) *
                                                             rule.alternateReductionRate));
    return {.subtraction = std::max(simplified, alternate)};
  }
  if (method == "rhode_island_fra") {
    if (agi >= threshold) return {};
    return {.subtraction = sumOverMembers([&](const UserProfile& member, double share) {
              return reachesFullRetirementAgeBy(member, year) ? share : 0.0;
            })};
  }
  if (method == "utah_credit") {
    return {.credit = floorAtZero(taxable * rule.creditRate - floorAtZero(agi - threshold) * rule.creditPhaseoutRate)};
  }
  // A method that matches no branch gives no adjustment instead of failing.
  return {};
}

UsaAmountsById taxableSocialSecurityByOwner(const UsaIncomeBreakdown& breakdown, double taxable) {
  const UsaAmountsById& benefitsByOwner = breakdown.socialSecurityBenefitsByOwner();
  double total = 0;
  for (const auto& [ownerId, benefits] : benefitsByOwner) total += benefits;
  UsaAmountsById shares;
  // Without owned benefits there is no proportion to divide by, so the map stays empty.
  if (!(total > 0)) return shares;
  for (const auto& [ownerId, benefits] : benefitsByOwner) shares.insertOrAssign(ownerId, taxable * benefits / total);
  return shares;
}

}  // namespace kestrova::engine
