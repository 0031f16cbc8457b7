#include "engine/tax/us/us_tax_law.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/base/errors.h"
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

// A law keeps a pack by its year and codes, which name a jurisdiction in any case: asked again
// in another case it hands back the pack it carried, and never another jurisdiction's.
TEST(UsTaxLawTest, ALawFindsThePackItCarriedByCodesInAnyCase) {
  const Json indexed = {{"future_year_projection", {{"income_brackets", true}}}};
  const UsCalculatorFixture fixture(std::vector<Json>{federalPackJson(2025, indexed)});
  fixture.writeFile("us/state/ca/2025.json", testing::statePackJson("CA", 2025, indexed));
  // Nothing kept by the shared packs: each projection would be a new pack.
  const UsTaxLaw law(TaxRulePackRepository(fixture.path()), std::make_shared<ProjectedTaxRulePacks>(0), {.rate = 0.1});
  const auto state = law.rulePackForYear(2027, std::string("ca"));
  EXPECT_EQ(state->jurisdictionKey().storageKey(), "US-CA");
  for (const char* code : {"CA", "Ca", "ca"}) EXPECT_EQ(law.rulePackForYear(2027, std::string(code)), state) << code;
  const auto federal = law.rulePackForYear(2027);
  EXPECT_NE(federal, state);
  EXPECT_EQ(law.rulePackForYear(2027), federal);
  EXPECT_NE(law.rulePackForYear(2028, std::string("CA")), state);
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

// A law made for the readers of some statuses carries packs that may hold no others: a
// calculator reads under it only when it reads none of those, and else under a law of its own.
TEST(UsTaxLawTest, ACalculatorReadsOnlyUnderALawOfEveryStatusItReads) {
  Json pack = federalPackJson(
      2025,
      {{"irmaa",
        {{"lookback_years", 2},
         {"eligibility_age", 65},
         {"brackets_by_status",
          {{"single", Json::array({{{"magi_up_to", 100000}, {"part_b_annual", 0}, {"part_d_annual", 0}},
                                   {{"part_b_annual", 1000}, {"part_d_annual", 100}}})},
           {"married_filing_jointly", Json::array({{{"magi_up_to", 200000}, {"part_b_annual", 0}, {"part_d_annual", 0}},
                                                   {{"part_b_annual", 2000}, {"part_d_annual", 200}}})}}}}},
       {"future_year_projection", {{"income_brackets", true}, {"irmaa_thresholds", true}}}});
  const UsCalculatorFixture fixture(std::vector<Json>{pack});
  // Nothing kept: a pack projected at another factor than the first is carried for its law alone.
  const auto sources = std::make_shared<const UsTaxLaw::Sources>(
      UsTaxLaw::Sources{TaxRulePackRepository(fixture.path()), std::make_shared<ProjectedTaxRulePacks>(0)});
  UsTaxLaw(sources, {.rate = 0.1}).rulePackForYear(2027);

  const TaxFilingStatusSet single(TaxFilingStatus::single);
  const auto singleLaw = std::make_shared<const UsTaxLaw>(sources, TaxInflation{.rate = 0.2}, single);
  EXPECT_THROW(singleLaw->rulePackForYear(2027)->ruleFor(TaxFilingStatus::marriedFilingJointly), StateError);

  struct Case {
    const char* name;
    TaxFilingStatus status;
    std::optional<TaxFilingStatus> lookbackStatus;
    bool sharesTheLaw;
  };
  const Case cases[] = {
      {"single", TaxFilingStatus::single, std::nullopt, true},
      {"single with a single look-back", TaxFilingStatus::single, TaxFilingStatus::single, true},
      {"a couple", TaxFilingStatus::marriedFilingJointly, std::nullopt, false},
      {"single with a couple's look-back", TaxFilingStatus::single, TaxFilingStatus::marriedFilingJointly, false},
  };
  for (const Case& c : cases) {
    TaxContext context = testing::singleFilerContext(2027).copyWith({.taxInflationRate = 0.2});
    context.filingStatus = c.status;
    if (c.lookbackStatus) context.irmaaLookback = IrmaaLookback{*c.lookbackStatus, 150000, 2025};
    const UsTaxRulePackCalculator calculator(std::move(context), singleLaw);
    EXPECT_EQ(calculator.law() == singleLaw, c.sharesTheLaw) << c.name;
    const auto carried = calculator.rulePackForYear(2027);
    EXPECT_NO_THROW(carried->ruleFor(c.status)) << c.name;
    if (c.lookbackStatus) {
      // 100,000 or 200,000 x 1.2^2.
      const auto* brackets = carried->irmaa->bracketsByStatus.find(*c.lookbackStatus);
      ASSERT_TRUE(brackets) << c.name;
      EXPECT_NEAR(*brackets->front().magiUpTo, *c.lookbackStatus == TaxFilingStatus::single ? 144000 : 288000, 1e-6)
          << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
