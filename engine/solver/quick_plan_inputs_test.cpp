/*
 * Tests the validation messages, the accepted limits, the JSON keys and the allocation mapping of
 * the quick plan inputs. The validation tests start from one valid questionnaire, apply a small
 * change to it and compare the resulting message, with an empty string standing for success. The
 * failing changes are a parameterized suite and expect the exact text, which pins the order of the
 * checks as well as the rules. The passing changes sit in a loop and mark the nearest values that
 * must still be accepted.
 */
#include "engine/solver/quick_plan_inputs.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Inside this namespace the name hides the nan() function that <cmath> can declare globally.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The baseline has to pass validation by itself, or the failure cases would report some other
// rule. The cases lean on its numbers: age 40 makes a retirement age of 39 too early, and an
// income of 100000 makes savings of 100000.01 too high. No state code is set, so the cases that
// need one add it.
QuickPlanInputs validInputs() {
  QuickPlanInputs inputs;
  inputs.primary = {.currentAge = 40, .annualIncome = 100000, .annualSavings = 12000};
  inputs.totalSavings = 100000;
  inputs.annualSpending = 60000;
  inputs.localityCode = "NONE";
  inputs.planId = "solver-quick-plan-session";
  inputs.planName = "Plan from Solve";
  return inputs;
}

// The optional ages stay absent, so this person is validated with the default retirement,
// longevity and claim ages.
QuickPlanPersonInputs spouseInputs() {
  return {.currentAge = 38, .annualIncome = 50000, .annualSavings = 5000};
}

// The message of the argument error validate() throws, or "" when it passes.
std::string validationMessage(const QuickPlanInputs& inputs) {
  // Only ArgumentError is turned into text. Any other exception leaves the function and fails the
  // test in GoogleTest.
  try {
    inputs.validate();
    return "";
  } catch (const ArgumentError& error) {
    return error.what();
  }
}

// One broken questionnaire: `change` edits a fresh valid copy in place, and `message` is the full
// text expected, prefix included.
struct Case {
  const char* description;
  std::function<void(QuickPlanInputs&)> change;
  std::string message;
};

class QuickPlanInputsValidationTest : public ::testing::TestWithParam<Case> {};

TEST_P(QuickPlanInputsValidationTest, ReportsTheFirstBrokenRule) {
  QuickPlanInputs inputs = validInputs();
  GetParam().change(inputs);
  // The description is streamed in because the generated test name carries only an index.
  EXPECT_EQ(validationMessage(inputs), GetParam().message) << GetParam().description;
}

// GoogleTest allows only letters, digits and underscores in parameter names, so the suite is named
// by index and the readable text stays in the description. Inserting a case renumbers those after
// it, which matters to anyone filtering by name. Several cases fail through a default instead of
// the changed field alone: a longevity age of 60 is refused because the absent retirement age
// resolves to 65, and 60 is not after it.
INSTANTIATE_TEST_SUITE_P(
    Failures, QuickPlanInputsValidationTest,
    ::testing::Values(
        Case{"crossed cash policy before a bad person",
             [](QuickPlanInputs& in) {
               // Two rules are broken at once, the crossed limits and an age of 5. Only the
               // policy's message may appear, which pins the policy check ahead of the person
               // checks.
               in.cashManagementPolicy.minimum = 2000;
               in.cashManagementPolicy.maximum = 1000;
               in.primary.currentAge = 5;
             },
             "Cash minimum must not exceed maximum"},
        Case{"age 17", [](QuickPlanInputs& in) { in.primary.currentAge = 17; },
             "quickInputs.primary.currentAge must be between 18 and 100"},
        Case{"age 101", [](QuickPlanInputs& in) { in.primary.currentAge = 101; },
             "quickInputs.primary.currentAge must be between 18 and 100"},
        Case{"spouse prefix", [](QuickPlanInputs& in) { in.spouse = {.currentAge = 17}; },
             "quickInputs.spouse.currentAge must be between 18 and 100"},
        Case{"negative income", [](QuickPlanInputs& in) { in.primary.annualIncome = -1; },
             "quickInputs.primary.annualIncome must be finite and non-negative"},
        Case{"NaN savings", [](QuickPlanInputs& in) { in.primary.annualSavings = nan; },
             "quickInputs.primary.annualSavings must be finite and non-negative"},
        Case{"savings one cent above income", [](QuickPlanInputs& in) { in.primary.annualSavings = 100000.01; },
             "quickInputs.primary.annualSavings cannot exceed quickInputs.primary.annualIncome"},
        Case{"retirement age 101", [](QuickPlanInputs& in) { in.primary.retirementAge = 101; },
             "quickInputs.primary.retirementAge must be between currentAge and 100"},
        Case{"retirement before today", [](QuickPlanInputs& in) { in.primary.retirementAge = 39; },
             "quickInputs.primary.retirementAge must be between currentAge and 100"},
        Case{"longevity equal to retirement",
             [](QuickPlanInputs& in) {
               // 70 is a valid retirement age and 70 is after the current age of 40, so only the
               // comparison between the two ages can fail. Longevity must be strictly later.
               in.primary.retirementAge = 70;
               in.primary.longevityAge = 70;
             },
             "quickInputs.primary.longevityAge must be after current and retirement ages and at most 120"},
        Case{"longevity below the default retirement age", [](QuickPlanInputs& in) { in.primary.longevityAge = 60; },
             "quickInputs.primary.longevityAge must be after current and retirement ages and at most 120"},
        Case{"longevity 121", [](QuickPlanInputs& in) { in.primary.longevityAge = 121; },
             "quickInputs.primary.longevityAge must be after current and retirement ages and at most 120"},
        Case{"claim age 61", [](QuickPlanInputs& in) { in.primary.socialSecurityClaimAge = 61; },
             "quickInputs.primary.socialSecurityClaimAge must be between 62 and 70"},
        Case{"claim age 71", [](QuickPlanInputs& in) { in.primary.socialSecurityClaimAge = 71; },
             "quickInputs.primary.socialSecurityClaimAge must be between 62 and 70"},
        Case{"infinite benefit", [](QuickPlanInputs& in) { in.primary.annualSocialSecurity = infinity; },
             "quickInputs.primary.annualSocialSecurity must be finite and non-negative"},
        Case{"negative total savings", [](QuickPlanInputs& in) { in.totalSavings = -5; },
             "quickInputs.totalSavings must be finite and non-negative"},
        Case{"NaN spending", [](QuickPlanInputs& in) { in.annualSpending = nan; },
             "quickInputs.annualSpending must be finite and non-negative"},
        Case{"split short of one",
             [](QuickPlanInputs& in) {
               // Each fraction is in range, so the sum of 0.9 is what fails, far outside the
               // tolerance of 1e-9.
               in.taxSplit = SavingsTaxSplit{0.5, 0.4, 0.0};
             },
             "quickInputs.taxSplit values must sum to 1.0, got 0.9"},
        Case{"split of two",
             [](QuickPlanInputs& in) {
               // Both ones are allowed on their own, so the check reaches the sum. The expected
               // text also pins that a whole number is printed as "2.0".
               in.taxSplit = SavingsTaxSplit{1.0, 1.0, 0.0};
             },
             "quickInputs.taxSplit values must sum to 1.0, got 2.0"},
        Case{"fraction above one before the sum",
             [](QuickPlanInputs& in) {
               // The sum of 1.2 is wrong as well, but the range check runs inside the loop and
               // throws before the sum is compared.
               in.taxSplit = SavingsTaxSplit{1.2, 0, 0};
             },
             "quickInputs.taxSplit values must be finite and in [0, 1]"},
        Case{"allocation with NaN",
             [](QuickPlanInputs& in) {
               // Without the finite check NaN would pass the range comparisons and make the sum
               // NaN, and a NaN difference is not greater than the tolerance, so the allocation
               // would be accepted.
               in.allocation = QuickPlanAllocation{nan, 0.5, 0.5};
             },
             "quickInputs.allocation values must be finite and in [0, 1]"},
        Case{"infinite inflation", [](QuickPlanInputs& in) { in.assumptions.inflationRate = infinity; },
             "quickInputs.assumptions.inflationRate must be finite"},
        Case{"NaN cash interest", [](QuickPlanInputs& in) { in.assumptions.cashInterestRate = nan; },
             "quickInputs.assumptions.cashInterestRate must be finite"},
        Case{"bond yield of -1", [](QuickPlanInputs& in) { in.assumptions.bondYield = -1; },
             "quickInputs.assumptions.bondYield must be greater than -1"},
        Case{"negative bond interest", [](QuickPlanInputs& in) { in.assumptions.bondInterestYield = -0.01; },
             "quickInputs.assumptions.bondInterestYield must be nonnegative"},
        Case{"zero deviation", [](QuickPlanInputs& in) { in.assumptions.capitalGrowthStandardDeviation = 0; },
             "quickInputs.assumptions.capitalGrowthStandardDeviation must be finite and positive"},
        Case{"NaN deviation", [](QuickPlanInputs& in) { in.assumptions.inflationStandardDeviation = nan; },
             "quickInputs.assumptions.inflationStandardDeviation must be finite and positive"},
        Case{"basis above one", [](QuickPlanInputs& in) { in.taxableCostBasisFraction = 1.01; },
             "quickInputs.taxableCostBasisFraction must be in [0, 1]"},
        Case{"Puerto Rico", [](QuickPlanInputs& in) { in.stateCode = "PR"; },
             "quickInputs.stateCode is not a supported U.S. state"},
        Case{"blank state", [](QuickPlanInputs& in) { in.stateCode = " "; },
             "quickInputs.stateCode is not a supported U.S. state"},
        Case{"locality without state part", [](QuickPlanInputs& in) { in.localityCode = "NYC"; },
             "quickInputs.localityCode must look like NY-NYC or be NONE"},
        Case{"locality of another state",
             [](QuickPlanInputs& in) {
               // The stray spaces and lower case show that both codes are normalized before they
               // are compared, and that the message prints the normalized forms.
               in.stateCode = " nj";
               in.localityCode = "ny-nyc ";
             },
             "quickInputs.localityCode NY-NYC is not in quickInputs.stateCode NJ"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Values on or just inside a limit, so that a `<` turned into `<=` in a check makes a case fail.
// Each passing change complements failures above, such as 18 beside 17 and -0.99 beside -1.
TEST(QuickPlanInputsTest, BoundaryValuesPass) {
  const std::function<void(QuickPlanInputs&)> changes[] = {
      [](QuickPlanInputs& in) { in.primary.currentAge = 18; },
      [](QuickPlanInputs& in) {
        // Retirement resolves to 100 here, so the default longevity of 95 would be refused; 101 is
        // the smallest age that passes.
        in.primary.currentAge = 100;
        in.primary.longevityAge = 101;
      },
      // The retirement age defaults to the current age past 65.
      [](QuickPlanInputs& in) { in.primary.currentAge = 70; },
      [](QuickPlanInputs& in) { in.primary.longevityAge = 120; },
      [](QuickPlanInputs& in) { in.primary.socialSecurityClaimAge = 62; },
      [](QuickPlanInputs& in) { in.primary.socialSecurityClaimAge = 70; },
      [](QuickPlanInputs& in) { in.primary.annualSavings = in.primary.annualIncome; },
      [](QuickPlanInputs& in) { in.spouse = spouseInputs(); },
      [](QuickPlanInputs& in) {
        // A fraction of zero is allowed as long as the others make up the whole.
        in.taxSplit = SavingsTaxSplit{0.5, 0.5, 0.0};
      },
      [](QuickPlanInputs& in) {
        // Both ends of the range are inclusive: a single fraction may be the whole and the others
        // nothing.
        in.allocation = QuickPlanAllocation{1, 0, 0};
      },
      [](QuickPlanInputs& in) { in.assumptions.bondYield = -0.99; },
      [](QuickPlanInputs& in) { in.assumptions.capitalGrowthRate = -0.5; },
      [](QuickPlanInputs& in) { in.taxableCostBasisFraction = 0; },
      [](QuickPlanInputs& in) { in.taxableCostBasisFraction = 1; },
      [](QuickPlanInputs& in) { in.stateCode = "ny"; },
      [](QuickPlanInputs& in) { in.localityCode = " none"; },
      // The builder compares a locality with the saved state when the inputs give none.
      [](QuickPlanInputs& in) { in.localityCode = "NY-NYC"; },
      [](QuickPlanInputs& in) {
        // The state is typed in lower case and the locality in upper case, and they still match
        // once normalized.
        in.stateCode = "dc";
        in.localityCode = "DC-WASHINGTON";
      },
  };
  for (size_t index = 0; index < std::size(changes); ++index) {
    // Built anew for each change, so no edit carries over into the next one.
    QuickPlanInputs inputs = validInputs();
    changes[index](inputs);
    // The changes have no description, so the index in the failure text is the way to find the one
    // that broke.
    EXPECT_EQ(validationMessage(inputs), "") << "change " << index;
  }
}

// Starts from inputs without assumptions and with the flag cleared, then sets both to show that
// the keys appear when there is something to write.
TEST(QuickPlanInputsTest, AbsentAssumptionsAndAClearedPenaltyFlagWriteNoKey) {
  QuickPlanInputs inputs = validInputs();
  Json json = inputs.toJson();
  EXPECT_FALSE(json.contains("assumptions"));
  EXPECT_FALSE(json.contains("usePreTaxBefore59AndPayPenalty"));

  inputs.assumptions.bondYield = 0.04;
  inputs.usePreTaxBefore59AndPayPenalty = true;
  json = inputs.toJson();
  // Compares the whole object, so an absent assumption written as null or as its default would
  // fail here.
  EXPECT_EQ(json["assumptions"], Json({{"bondYield", 0.04}}));
  EXPECT_EQ(json["usePreTaxBefore59AndPayPenalty"], true);
}

TEST(QuickPlanInputsTest, AllocationMapsStockBondAndCashInThatOrder) {
  // Three different fractions, so that two swapped entries could not go unnoticed.
  const EntityAllocation allocation = QuickPlanAllocation{0.7, 0.2, 0.1}.toEntityAllocation();
  ASSERT_EQ(allocation.percentages().size(), 3U);
  // The keys are compared as a sequence, so a change of order fails even when each percentage is
  // still right.
  EXPECT_EQ(allocation.percentages().keys(), (std::vector{EntityType::stock, EntityType::bond, EntityType::cash}));
  // Exact equality on doubles works because the fractions are handed over without arithmetic;
  // rescaling them in the mapping could break it.
  EXPECT_EQ(allocation.getPercentage(EntityType::stock), 0.7);
  EXPECT_EQ(allocation.getPercentage(EntityType::bond), 0.2);
  EXPECT_EQ(allocation.getPercentage(EntityType::cash), 0.1);
}

}  // namespace
}  // namespace kestrova::engine
