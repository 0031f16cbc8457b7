#pragma once

#include <cstdint>

namespace kestrova::engine {

// A rough yearly Social Security benefit from one level of yearly earnings, for the quick-plan
// questionnaire: the primary amount of those earnings, reduced for an early claim or raised by
// the delayed credits of the birth year.
class SocialSecurityBenefitEstimator {
 public:
  // ArgumentError when annualIncome is not finite and non-negative (checked first) or claimAge
  // lies outside 62 to 70.
  static double estimateAnnualBenefit(int64_t birthYear, int64_t claimAge, double annualIncome);
};

}  // namespace kestrova::engine
