/*
 * Checks the tax year built from a small hand-written federal pack, with expected figures that can
 * be worked out by hand. One test derives them from a couple with contributions, one starts from a
 * context with neither household nor contributions, and one passes in household figures that the
 * context lacks. They share one pack, so changing a limit or threshold there can move the expected
 * values.
 */
#include "engine/tax/us/us_tax_year.h"

#include <gtest/gtest.h>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;

// 401(k) limit 23,000 with a catch-up of 7,500 from age 50: Notice 2023-75 (2024). Senior
// deduction of 6,000 per person, 6 % phase-out above 150,000 on a joint return, 2025 to 2028:
// Public Law 119-21, section 70103.
std::shared_ptr<const TaxRulePack> federalPack() {
  return std::make_shared<const TaxRulePack>(TaxRulePack::fromJson(federalPackJson(
      2025,
      {{"retirement",
        {{"traditional_401k", {{"limit", 23000}, {"catch_up_rules", {{{"min_age", 50}, {"additional_limit", 7500}}}}}},
         {"traditional_ira", {{"limit", 7000}}}}},
       {"senior_deduction",
        {{"amount_per_eligible_person", 6000},
         {"phaseout_rate", 0.06},
         {"phaseout_thresholds_by_status", {{"single", 75000}, {"married_filing_jointly", 150000}}},
         {"applicable_tax_years", {{"first", 2025}, {"last", 2028}}}}}})));
}

TEST(UsTaxYearTest, GathersTheFiguresNoIncomeChanges) {
  TaxContext context(TaxFilingStatus::marriedFilingJointly, TaxResidency{"US"}, 2025);
  // 70 and 45 at the end of 2025.
  context.userAccountContext = UserAccountContext{
      .users = {UserProfile{.id = "a", .birthYear = 1955}, UserProfile{.id = "b", .birthYear = 1980}}};
  // Both 401(k) amounts lie above the base 23,000, so the sum tells whether the catch-up goes to
  // the member over 50 alone.
  context.perUserRetirementContributions = {
      {"a", {{RetirementContributionType::traditional401k, 30000.0}}},
      {"b",
       {{RetirementContributionType::traditional401k, 25000.0}, {RetirementContributionType::traditionalIra, 7000.0}}}};
  const auto pack = federalPack();

  const UsTaxYear taxYear = UsTaxYear::of(context, pack, 2025);
  EXPECT_EQ(taxYear.year, 2025);
  EXPECT_EQ(taxYear.federalPack, pack);
  // Each entry counts the members of at least that age: 70 and 45 both reach 45, only 70 reaches
  // 46, and neither reaches 71.
  EXPECT_EQ(taxYear.ageCounts().at(45), 2.0);
  EXPECT_EQ(taxYear.ageCounts().at(46), 1.0);
  EXPECT_EQ(taxYear.ageCounts().at(71), 0.0);
  // An assertion rather than an expectation, since the next lines dereference the pointer.
  ASSERT_NE(taxYear.factAgeCounts(), nullptr);
  EXPECT_EQ(taxYear.factAgeCounts()->size(), 151u);
  EXPECT_EQ(*taxYear.factAgeCounts()->find(46), 1.0);
  // "a" is within the 30,500 allowed at 70; "b" is held to 23,000.
  EXPECT_DOUBLE_EQ(taxYear.payrollDeferral, 30000 + 23000);
  EXPECT_TRUE(taxYear.anyTraditionalIraContribution);
  ASSERT_TRUE(taxYear.seniorDeduction);
  // Only the member of 70 counts, and the threshold is the joint one, chosen by the context's
  // filing status.
  EXPECT_EQ(taxYear.seniorDeduction->eligibleCount, 1.0);
  EXPECT_EQ(taxYear.seniorDeduction->phaseoutThreshold, 150000.0);

  // In 2029 member "a" is 74 and still old enough, so it is the pack's year range, ending in 2028,
  // that takes the deduction away.
  EXPECT_FALSE(UsTaxYear::of(context, pack, 2029).seniorDeduction) << "after the last year of the deduction";
}

TEST(UsTaxYearTest, AContextWithoutHouseholdOrContributionsHasNoneOfTheirFigures) {
  const TaxContext context(TaxFilingStatus::single, TaxResidency{"US"}, 2025);
  const UsTaxYear taxYear = UsTaxYear::of(context, federalPack(), 2025);
  EXPECT_TRUE(taxYear.ageCounts().empty());
  // Dereferenced even here: with no members the pointer still leads to an empty table and is not
  // null.
  EXPECT_TRUE(taxYear.factAgeCounts()->empty());
  EXPECT_EQ(taxYear.payrollDeferral, 0.0);
  EXPECT_FALSE(taxYear.anyTraditionalIraContribution);
  EXPECT_FALSE(taxYear.seniorDeduction) << "nobody is old enough";
}

TEST(UsTaxYearTest, FiguresOfTheHouseholdGivenAreReadInsteadOfWorkedOut) {
  // The context names nobody; the figures given count one member of 70 at the end of 2025.
  const TaxContext context(TaxFilingStatus::single, TaxResidency{"US"}, 2025);
  const auto household =
      UsHouseholdYear::of(UserAccountContext{.users = {UserProfile{.id = "a", .birthYear = 1955}}}, 2025);
  const UsTaxYear taxYear = UsTaxYear::of(context, federalPack(), 2025, household);
  EXPECT_EQ(taxYear.household, household) << "shared, not copied";
  EXPECT_EQ(taxYear.ageCounts().at(70), 1.0);
  EXPECT_EQ(taxYear.ageCounts().at(71), 0.0);
  EXPECT_EQ(*taxYear.factAgeCounts()->find(70), 1.0);
  ASSERT_TRUE(taxYear.seniorDeduction) << "the senior deduction counts the given members";
  EXPECT_EQ(taxYear.seniorDeduction->eligibleCount, 1.0);
  // The context is single, so 75,000 applies: the filing status still comes from the context
  // although the members come from the figures given.
  EXPECT_EQ(taxYear.seniorDeduction->phaseoutThreshold, 75000.0);
}

}  // namespace
}  // namespace kestrova::engine
