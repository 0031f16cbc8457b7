/*
 * Checks the limit lookup against rule packs that fixtures provide in a folder of their own. The
 * cases cover a limit found, an absence when the rule or the packs are missing, and an error that
 * must reach the caller.
 */
#include "engine/api/retirement_contribution_limits.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/base/errors.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;
using Packs = std::vector<Json>;

Json packWithLimit(double limit) {
  return federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", limit}, {"catch_up", 7500}}}}}});
}

TEST(RetirementContributionLimitsTest, ReadsTheLimitForTheAgeFromTheFederalPack) {
  UsCalculatorFixture fixture(Packs{packWithLimit(23500)});
  EXPECT_EQ(annualRetirementContributionLimit(40, 2025, fixture.path()), 23500);
  // At 50 the catch-up is added: 23,500 + 7,500 = 31,000.
  EXPECT_EQ(annualRetirementContributionLimit(50, 2025, fixture.path()), 31000);
  // This pack has no retirement section. The temporary fixture lives until the whole statement
  // ends, so it outlasts the call.
  EXPECT_EQ(annualRetirementContributionLimit(40, 2025, UsCalculatorFixture(Packs{federalPackJson(2025)}).path()),
            std::nullopt);
  // Each folder has its own entries.
  EXPECT_EQ(annualRetirementContributionLimit(40, 2025, UsCalculatorFixture(Packs{packWithLimit(1000)}).path()), 1000);
}

TEST(RetirementContributionLimitsTest, MissingPacksGiveAnAbsence) {
  TempRulePackFolder folder;
  EXPECT_EQ(annualRetirementContributionLimit(40, 2025, folder.path()), std::nullopt);
}

TEST(RetirementContributionLimitsTest, OtherErrorsPassThrough) {
  UsCalculatorFixture fixture(Packs{packWithLimit(23500)});
  // Year 0 raises an ArgumentError, which the lookup's StateError handler does not turn into an
  // absence.
  EXPECT_THROW(annualRetirementContributionLimit(40, 0, fixture.path()), ArgumentError);
}

}  // namespace
}  // namespace kestrova::engine
