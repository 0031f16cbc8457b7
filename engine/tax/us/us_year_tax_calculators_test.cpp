#include "engine/tax/us/us_year_tax_calculators.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/base/json.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;

const char* const coupleJson =
    R"({"users": [{"id": "alex", "birthYear": 1940}, {"id": "sam", "birthYear": 1945}], "primaryUserId": "alex"})";

std::optional<UserAccountContext> householdOf(const char* json) {
  return UserAccountContext::fromJson(Json::parse(json));
}

const TaxContext& contextOf(const TaxCalculatorPtr& calculator) {
  return calculator->contributionLimits()->context();
}

// The couple's calculator, as a set-up makes it for the household, with its source of years.
struct CoupleSetUp {
  UsCalculatorFixture packs{std::vector<Json>{federalPackJson(2025)}};
  std::shared_ptr<const UsTaxRulePackCalculator> calculator =
      packs.calculator(TaxContext::fromUserAccountContext(*householdOf(coupleJson)));
  std::unique_ptr<const YearTaxCalculatorSource> source = calculator->yearCalculatorSource();
};

// A simulation's runs take the calculators earlier runs built for the same facts, caches and all;
// two runs at once never share one, and other facts get a calculator of their own.
TEST(UsYearTaxCalculatorsTest, ALaterRunTakesTheCalculatorAnEarlierRunBuiltForTheSameFacts) {
  const CoupleSetUp setUp;
  ASSERT_NE(setUp.source, nullptr);
  const std::optional<UserAccountContext> couple = householdOf(coupleJson);
  const TaxYearContextFacts facts{.year = 2027, .taxInflationFactor = 1.1};
  TaxCalculatorPtr first;
  {
    const std::unique_ptr<YearTaxCalculators> run = setUp.source->forRun();
    first = run->calculatorForYear(facts, nullptr, couple);
    EXPECT_EQ(run->calculatorForYear(facts, nullptr, couple), first) << "asked again in the run";
    const std::unique_ptr<YearTaxCalculators> meanwhile = setUp.source->forRun();
    EXPECT_NE(meanwhile->calculatorForYear(facts, nullptr, couple), first) << "a run at the same time";
  }
  const std::unique_ptr<YearTaxCalculators> later = setUp.source->forRun();
  const TaxCalculatorPtr other = later->calculatorForYear({.year = 2027, .taxInflationFactor = 1.2}, nullptr, couple);
  EXPECT_NE(other, first) << "other facts";
  EXPECT_EQ(contextOf(other).taxInflationFactor, 1.2);
  EXPECT_EQ(later->calculatorForYear(facts, nullptr, couple), first) << "the earlier run's facts";
}

// The facts leave the household out: each year's calculator has the household given for its
// year, and the contributions the run added on top of the set-up's.
TEST(UsYearTaxCalculatorsTest, EachYearsCalculatorHasThatYearsHouseholdAndContributions) {
  const CoupleSetUp setUp;
  const std::unique_ptr<YearTaxCalculators> run = setUp.source->forRun();
  const std::optional<UserAccountContext> samAlone = householdOf(R"({"users": [{"id": "sam", "birthYear": 1945}]})");
  YearContributions added;
  added["sam"][RetirementContributionType::traditional401k] += 5000.0;
  struct Case {
    int64_t year;
    std::optional<UserAccountContext> household;
    const YearContributions* added;
    size_t members;
    TaxFilingStatus status;
    double samTraditional401k;
  };
  const Case cases[] = {
      {2031, householdOf(coupleJson), nullptr, 2, TaxFilingStatus::marriedFilingJointly, 0},
      {2032, samAlone, &added, 1, TaxFilingStatus::single, 5000},
      // Without a household of its own the year keeps the set-up's.
      {2033, std::nullopt, nullptr, 2, TaxFilingStatus::marriedFilingJointly, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const TaxContext& context = contextOf(run->calculatorForYear({.year = c.year}, c.added, c.household));
    EXPECT_EQ(context.taxYear, c.year);
    ASSERT_TRUE(context.userAccountContext);
    EXPECT_EQ(context.userAccountContext->users.size(), c.members);
    EXPECT_EQ(context.filingStatus, c.status);
    const auto* sam = context.perUserRetirementContributions.find("sam");
    EXPECT_EQ(sam ? contributionOf(*sam, RetirementContributionType::traditional401k) : 0.0, c.samTraditional401k);
  }
}

// A 401(k) limit of 20,000 plus 5,000 from age 50 in 2025, carried into 2026 at 10 %: the facts
// are worked out only for a member of the year's household.
TEST(UsYearTaxCalculatorsTest, AContributionLimitIsOfTheYearsLawForAMemberOnly) {
  Json federal =
      federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 20000}, {"catch_up", 5000}}}}}});
  federal["future_year_projection"] = {{"retirement_contribution_limits", true}};
  const UsCalculatorFixture packs(std::vector<Json>{federal});
  const std::optional<UserAccountContext> household = householdOf(
      R"({"users": [{"id": "ann", "birthYear": 1980}, {"id": "bob", "birthYear": 1970}], "primaryUserId": "ann"})");
  const auto calculator = packs.calculator(TaxContext::fromUserAccountContext(*household));
  const std::unique_ptr<const YearTaxCalculatorSource> source = calculator->yearCalculatorSource();
  const std::unique_ptr<YearTaxCalculators> run = source->forRun();
  int factsAsked = 0;
  const auto lawFacts = [&factsAsked] {
    ++factsAsked;
    return TaxYearContextFacts{.year = 2026, .taxInflationRate = 0.1, .taxInflationBaseYear = 2025};
  };
  struct Case {
    const char* owner;
    std::optional<double> limit;
    int factsAsked;
  };
  const Case cases[] = {
      {"ann", 22000, 1},         // 20,000 x 1.1, at 46
      {"bob", 27500, 2},         // 25,000 x 1.1, at 56
      {"cat", std::nullopt, 2},  // not in the household
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    const std::optional<double> limit = run->retirementContributionLimitFor(c.owner, 2026, household, lawFacts);
    ASSERT_EQ(limit.has_value(), c.limit.has_value());
    if (c.limit) {
      EXPECT_NEAR(*limit, *c.limit, 1e-6);
    }
    EXPECT_EQ(factsAsked, c.factsAsked);
  }
}

}  // namespace
}  // namespace kestrova::engine
