/*
 * Estimates a yearly Social Security benefit from birth year, claim age and one yearly income. The
 * income is capped and divided into months, a three-tier formula turns it into a primary amount,
 * and a factor for claiming early or late scales that amount. Ages are handled in months
 * throughout, because the full retirement age can fall between birthdays.
 */
#include "engine/plan/social_security_benefit_estimator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

constexpr double maximumTaxableEarnings = 184500;
constexpr double firstBendPoint = 1286;
constexpr double secondBendPoint = 7749;

// The monthly primary amount of these monthly earnings, rounded down to a tenth.
double primaryAmount(double monthlyEarnings) {
  // Each tier counts only the earnings inside it. Monthly earnings of 5000 give 0.9 * 1286 + 0.32
  // * 3714 = 2345.88, rounded down to 2345.8.
  const double amount = 0.9 * std::min(monthlyEarnings, firstBendPoint) +
                        0.32 * std::clamp(monthlyEarnings - firstBendPoint, 0.0, secondBendPoint - firstBendPoint) +
                        0.15 * std::max(monthlyEarnings - secondBendPoint, 0.0);
  return std::floor(amount * 10) / 10;
}

// The age climbs in two-month steps between plateaus: 782 months for 1938, 790 for 1942, 792 for
// 1943 to 1954, 794 for 1955 and 804 from 1960.
int64_t fullRetirementAgeMonths(int64_t birthYear) {
  if (birthYear <= 1937) return 780;
  if (birthYear <= 1942) return 780 + 2 * (birthYear - 1937);
  if (birthYear <= 1954) return 792;
  if (birthYear <= 1959) return 792 + 2 * (birthYear - 1954);
  return 804;
}

// The credit for each year a claim is delayed past the full retirement age, by the last birth
// year it applies to.
struct DelayedCredit {
  int64_t lastBirthYear;
  double yearlyRate;
};

constexpr std::array<DelayedCredit, 10> delayedCredits{{{1924, 0.03},
                                                        {1926, 0.035},
                                                        {1928, 0.04},
                                                        {1930, 0.045},
                                                        {1932, 0.05},
                                                        {1934, 0.055},
                                                        {1936, 0.06},
                                                        {1938, 0.065},
                                                        {1940, 0.07},
                                                        {1942, 0.075}}};

double yearlyDelayedCredit(int64_t birthYear) {
  // The first match wins, so the table must stay sorted by rising birth year. 1925 passes the 1924
  // row and gets 0.035; years after 1942 match no row.
  for (const auto& credit : delayedCredits) {
    if (birthYear <= credit.lastBirthYear) return credit.yearlyRate;
  }
  return 0.08;
}

double claimFactor(int64_t birthYear, int64_t claimMonths) {
  const int64_t fullAge = fullRetirementAgeMonths(birthYear);
  if (claimMonths < fullAge) {
    // The first 36 early months cost 5/9 of a percent each, further ones 5/12. Born in 1960 and
    // claiming at 62 is 804 - 744 = 60 months early: 20% + 10%, a factor of 0.7.
    const int64_t early = fullAge - claimMonths;
    const double reduction = static_cast<double>(std::min<int64_t>(early, 36)) * (5.0 / 9.0 / 100.0) +
                             static_cast<double>(std::max<int64_t>(early - 36, 0)) * (5.0 / 12.0 / 100.0);
    return std::max(1 - reduction, 0.0);
  }
  // Credit accrues by the month without compounding: born in 1960 and claiming at 70 gives 36 *
  // 0.08 / 12, a factor of 1.24.
  return 1 + static_cast<double>(claimMonths - fullAge) * (yearlyDelayedCredit(birthYear) / 12);
}

}  // namespace

double SocialSecurityBenefitEstimator::estimateAnnualBenefit(int64_t birthYear, int64_t claimAge, double annualIncome) {
  if (!(std::isfinite(annualIncome) && annualIncome >= 0)) {
    throw ArgumentError("annualIncome must be finite and non-negative", "annualIncome");
  }
  if (claimAge < 62 || claimAge > 70) throw ArgumentError("claimAge must be between 62 and 70", "claimAge");

  const double monthlyEarnings = std::min(annualIncome, maximumTaxableEarnings) / 12;
  // Rounding down to whole units happens before the multiplication by 12, so the result is a
  // multiple of 12. Income 60000, birth year 1960 and age 62 give 2345.8 * 0.7 = 1642.06, then
  // 1642, then 19704 a year.
  const double monthlyBenefit = std::floor(primaryAmount(monthlyEarnings) * claimFactor(birthYear, claimAge * 12));
  return std::max(12 * monthlyBenefit, 0.0);
}

}  // namespace kestrova::engine
