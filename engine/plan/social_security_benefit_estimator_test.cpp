#include "engine/plan/social_security_benefit_estimator.h"

#include <limits>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Worked by hand. 60,000 a year is 5,000 a month: 0.9 × 1,286 + 0.32 × 3,714 = 2,345.88, cut to
// 2,345.8. Claiming 60 months early takes 36 × 5/9 % + 24 × 5/12 % = 30 % off (1,642.06), and
// 36 months late adds 3 × 8 % (2,908.79); each monthly amount is cut to the dollar, times 12.
TEST(SocialSecurityBenefitEstimatorTest, WorkedEstimates) {
  const struct {
    int64_t birthYear;
    int64_t claimAge;
    double annualIncome;
    double expected;
  } cases[] = {
      {1960, 67, 60000, 28140},                              // at full retirement age
      {1960, 62, 60000, 19704},                              // 60 months early
      {1960, 70, 60000, 34896},                              // 36 months of 8% credits
      {1960, 67, 1000000, 52428},                            // earnings capped, all three bands
      {1960, 67, 0, 0},           {1957, 62, 60000, 20400},  // full retirement age 66 and 6 months
      {1950, 70, 60000, 37152},                              // full retirement age 66
      {1960, 67, 12000, 10800},                              // within the first band: 0.9 * 1000
      {1930, 70, 60000, 34476},                              // 60 months of 4.5% credits from 65
      {1940, 70, 60000, 37008},                              // 54 months of 7% credits from 65 and 6 months
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SocialSecurityBenefitEstimator::estimateAnnualBenefit(c.birthYear, c.claimAge, c.annualIncome),
              c.expected)
        << c.birthYear << " " << c.claimAge << " " << c.annualIncome;
  }
}

TEST(SocialSecurityBenefitEstimatorTest, RefusesBadIncomeBeforeBadClaimAge) {
  const char* incomeMessage = "annualIncome must be finite and non-negative";
  const char* ageMessage = "claimAge must be between 62 and 70";
  const struct {
    int64_t claimAge;
    double annualIncome;
    const char* message;
  } cases[] = {
      {50, -1, incomeMessage},
      {67, std::numeric_limits<double>::quiet_NaN(), incomeMessage},
      {67, std::numeric_limits<double>::infinity(), incomeMessage},
      {61, 60000, ageMessage},
      {71, 60000, ageMessage},
  };
  for (const auto& c : cases) {
    try {
      SocialSecurityBenefitEstimator::estimateAnnualBenefit(1960, c.claimAge, c.annualIncome);
      ADD_FAILURE() << c.message;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
