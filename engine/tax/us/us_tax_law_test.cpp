#include "engine/tax/us/us_tax_law.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;

// A 2025 federal pack with a traditional 401(k) limit of 20,000 plus 5,000 from age 50, carried
// into later years by inflation.
Json projectedLimitsPack() {
  Json pack = federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 20000}, {"catch_up", 5000}}}}}});
  pack["future_year_projection"] = {{"retirement_contribution_limits", true}};
  return pack;
}

TEST(UsTaxLawTest, TheContributionLimitIsThePacksCarriedIntoTheYearAtTheLawsInflation) {
  struct Case {
    const char* name;
    TaxInflation inflation;
    int64_t age;
    int64_t year;
    double expected;
  };
  const Case cases[] = {
      // Two years at 10 %: 20,000 x 1.1^2.
      {"rate alone", {.rate = 0.1}, 40, 2027, 24200},
      // The known factor to 2026 and one more year at the rate: 20,000 x 1.5 x 1.1.
      {"factor from a base year", {.rate = 0.1, .factor = 1.5, .baseYear = 2026}, 40, 2027, 33000},
      // The catch-up follows inflation too: 25,000 x 1.1^2.
      {"with the catch-up", {.rate = 0.1}, 55, 2027, 30250},
      {"the pack's own year", {.rate = 0.1}, 40, 2025, 20000},
  };
  const UsCalculatorFixture fixture(std::vector<Json>{projectedLimitsPack()});
  for (const Case& c : cases) {
    const UsTaxLaw law(TaxRulePackRepository(fixture.path()), std::make_shared<ProjectedTaxRulePacks>(), c.inflation);
    const std::optional<double> limit = law.retirementContributionLimitFor(c.age, c.year);
    ASSERT_TRUE(limit) << c.name;
    EXPECT_NEAR(*limit, c.expected, 1e-6) << c.name;
  }

  const UsCalculatorFixture noLimits(std::vector<Json>{federalPackJson(2025)});
  const UsTaxLaw law(TaxRulePackRepository(noLimits.path()), std::make_shared<ProjectedTaxRulePacks>(), {.rate = 0.1});
  EXPECT_FALSE(law.retirementContributionLimitFor(40, 2027));
}

TEST(UsTaxLawTest, ALawKeepsEachPackItCarriedIntoAYear) {
  const UsCalculatorFixture fixture(std::vector<Json>{projectedLimitsPack()});
  // Nothing kept by the shared packs: each projection would be a new pack.
  const UsTaxLaw law(TaxRulePackRepository(fixture.path()), std::make_shared<ProjectedTaxRulePacks>(0), {.rate = 0.1});
  const auto pack = law.rulePackForYear(2027);
  EXPECT_EQ(law.rulePackForYear(2027), pack);
  EXPECT_NE(law.rulePackForYear(2028), pack);
  EXPECT_EQ(law.rulePackForYear(2028)->year, 2028);
}

// Calculators of one run's year share its law, whatever else their contexts hold: a pack one of
// them carries into the year after the other was made serves both.
TEST(UsTaxLawTest, CalculatorsUnderOneLawShareThePacksEitherCarries) {
  const UsCalculatorFixture fixture(std::vector<Json>{projectedLimitsPack()});
  const TaxContext tenPercent = testing::singleFilerContext(2027).copyWith({.taxInflationRate = 0.1});
  const UsTaxRulePackCalculator first(tenPercent, TaxRulePackRepository(fixture.path()),
                                      std::make_shared<ProjectedTaxRulePacks>(0));
  const UsTaxRulePackCalculator second(tenPercent.copyWith({.filingStatus = TaxFilingStatus::marriedFilingJointly}),
                                       first.law());
  EXPECT_EQ(second.law(), first.law());
  const auto carried = second.rulePackForYear(2027);
  EXPECT_EQ(first.rulePackForYear(2027), carried);

  // A context under another inflation cannot read that law's packs.
  const UsTaxRulePackCalculator other(tenPercent.copyWith({.taxInflationRate = 0.2}), first.law());
  EXPECT_NE(other.law(), first.law());
  EXPECT_EQ(other.law()->inflation(), (TaxInflation{.rate = 0.2}));
  EXPECT_NEAR(*other.retirementContributionLimitFor(40, 2027), 20000 * 1.44, 1e-6);
}

}  // namespace
}  // namespace kestrova::engine
