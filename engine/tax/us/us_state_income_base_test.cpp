/*
 * Checks the state's starting amounts one function at a time, with small figures that can be
 * followed by hand. The capital netting runs through a table of cases that fix the order in which
 * losses are used, and further tests cover the region match, the fallback to federal netting, the
 * ordinary base and the retirement policies. Rules and packs are parsed from JSON, so the spelling
 * of the policy names is exercised as well.
 */
#include "engine/tax/us/us_state_income_base.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_payroll_deductions.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::statePackJson;
using testing::UsCalculatorFixture;

constexpr int64_t kYear = 2025;

TaxContext coloradoContext() {
  return TaxContext(TaxFilingStatus::single, TaxResidency{.countryCode = "US", .regionCode = "CO"}, kYear);
}

// A Colorado pack with `rules` merged over the test state pack.
Json coloradoPack(const Json& rules = Json::object()) {
  return statePackJson("CO", kYear, rules);
}

TEST(UsStateIncomeBaseTest, StateCapitalNettingReachesOtherIncomeInTheStatedOrder) {
  // The expected result is filled by position: short-term gain, long-term gain, applied loss,
  // carry-forward. Reordering the members of StateCapitalResult would change what the rows mean.
  struct Case {
    const char* name;
    const char* against;
    double limit;
    bool carryforward;
    double shortTerm, longTerm;
    std::optional<StateCapitalLossCarryforward> carried;
    StateCapitalResult expected;
  };
  // In the second row 3,000 of the 5,000 loss reaches income and the other 2,000 reduces the
  // long-term gain to 2,000. In the third the loss first uses up the 4,000 short-term gain, so
  // 1,000 reaches income. Swapping either order would change the expected figures.
  const Case cases[] = {
      {"gains pass through", "ordinary_income", 3000, true, 100, 200, std::nullopt, {100, 200, 0, {}}},
      {"short-term loss reaches income before the long-term gain",
       "ordinary_income",
       3000,
       true,
       -5000,
       4000,
       std::nullopt,
       {0, 2000, 3000, {}}},
      {"long-term loss offsets the short-term gain first",
       "ordinary_income",
       3000,
       true,
       4000,
       -5000,
       std::nullopt,
       {0, 0, 1000, {}}},
      {"nothing deducted against none",
       "none",
       0,
       true,
       -5000,
       -1000,
       std::nullopt,
       {0, 0, 0, {.longTerm = 1000, .shortTerm = 5000}}},
      {"no carry-forward drops the rest", "ordinary_income", 3000, false, -10000, 0, std::nullopt, {0, 0, 3000, {}}},
      // Interest 1,000 and dividends 500 + 200 cap the deduction below the limit.
      {"interest and dividends cap",
       "interest_and_dividends",
       3000,
       true,
       -5000,
       0,
       std::nullopt,
       {0, 0, 1700, {.longTerm = 0, .shortTerm = 3300}}},
      {"carry-forward turns a gain into a loss",
       "ordinary_income",
       3000,
       true,
       1000,
       500,
       StateCapitalLossCarryforward{.longTerm = 0, .regionCode = "CO", .shortTerm = 3000},
       {0, 500, 2000, {}}},
  };
  UsaIncomeTotals totals;
  totals.taxableInterest = 1000;
  totals.qualifiedDividends = 500;
  totals.nonQualifiedDividends = 200;
  const auto breakdown = UsaIncomeBreakdown::fromTotals(totals);
  for (const Case& c : cases) {
    const StateCapitalLossRule rule = StateCapitalLossRule::fromJson(
        {{"deduction_limit", c.limit}, {"deductible_against", c.against}, {"carryforward", c.carryforward}});
    // The long-term amount is passed before the short-term one, the reverse of the order in the
    // table. The carry-forward goes in directly, so its region plays no part here.
    const StateCapitalResult result = netStateCapitalGainOrLoss(*breakdown, c.carried, rule, c.longTerm, c.shortTerm);
    EXPECT_DOUBLE_EQ(result.netShortTermGain, c.expected.netShortTermGain) << c.name;
    EXPECT_DOUBLE_EQ(result.netLongTermGain, c.expected.netLongTermGain) << c.name;
    EXPECT_DOUBLE_EQ(result.lossAppliedAgainstOtherIncome, c.expected.lossAppliedAgainstOtherIncome) << c.name;
    EXPECT_DOUBLE_EQ(result.carryforward.shortTerm, c.expected.carryforward.shortTerm) << c.name;
    EXPECT_DOUBLE_EQ(result.carryforward.longTerm, c.expected.carryforward.longTerm) << c.name;
  }
}

TEST(UsStateIncomeBaseTest, OnlyTheCarryforwardOfTheSameRegionIsUsed) {
  const std::optional<StateCapitalLossCarryforward> carried =
      StateCapitalLossCarryforward{.longTerm = 1, .regionCode = "CO", .shortTerm = 2};
  ASSERT_TRUE(stateCarryforwardFor(carried, std::string("CO")).has_value());
  EXPECT_DOUBLE_EQ(stateCarryforwardFor(carried, std::string("CO"))->shortTerm, 2);
  // Lower case counts as another region.
  EXPECT_FALSE(stateCarryforwardFor(carried, std::string("co")).has_value());
  EXPECT_FALSE(stateCarryforwardFor(carried, std::string("UT")).has_value());
  EXPECT_FALSE(stateCarryforwardFor(carried, std::nullopt).has_value());
}

TEST(UsStateIncomeBaseTest, WithoutAStateRuleCapitalFollowsTheFederalNetting) {
  const TaxRulePack pack = TaxRulePack::fromJson(coloradoPack());
  const auto breakdown = UsaIncomeBreakdown::fromTotals({});
  // The long-term gain is 4,000 of the net 5,000, which leaves 1,000 as short-term.
  const StateCapitalResult gain = resolveStateCapital(
      std::nullopt, *breakdown, {.federalCapitalGainOrLoss = 5000, .netLongTermCapitalGain = 4000}, pack);
  EXPECT_DOUBLE_EQ(gain.netShortTermGain, 1000);
  EXPECT_DOUBLE_EQ(gain.netLongTermGain, 4000);
  EXPECT_DOUBLE_EQ(gain.lossAppliedAgainstOtherIncome, 0);
  // With no long-term gain, the whole net loss of 3,000 counts as applied against other income.
  const StateCapitalResult loss =
      resolveStateCapital(std::nullopt, *breakdown, {.federalCapitalGainOrLoss = -3000}, pack);
  EXPECT_DOUBLE_EQ(loss.netShortTermGain, 0);
  EXPECT_DOUBLE_EQ(loss.lossAppliedAgainstOtherIncome, 3000);
}

TEST(UsStateIncomeBaseTest, OrdinaryBaseKeepsTaxableBenefitsAndTheStateShortTermGain) {
  UsaIncomeTotals totals;
  totals.ordinaryIncome = 40000;  // with 20,000 of benefits and 3,000 of short-term gains
  // Of the 20,000 in benefits 8,500 are taxable, so 11,500 come out of ordinary income along with
  // the 3,000 of federal short-term gains, leaving 25,500.
  const FederalTaxComputation federal{
      .shortTermCapitalGains = 3000, .socialSecurityBenefits = 20000, .taxableSocialSecurity = 8500};
  const auto base = [&](const StateCapitalResult& capital) {
    return stateOrdinaryIncomeBase(*UsaIncomeBreakdown::fromTotals(totals), federal, capital);
  };
  // The state's own gain of 1,000 goes on top of the 25,500.
  EXPECT_DOUBLE_EQ(base({.netShortTermGain = 1000}), 26500);
  // A loss of 30,000 exceeds the 25,500, and the base stops at 0 instead of going to -4,500.
  EXPECT_DOUBLE_EQ(base({.lossAppliedAgainstOtherIncome = 30000}), 0);
}

TEST(UsStateIncomeBaseTest, RetirementAdjustmentFollowsTheStatePolicy) {
  // The limit of 23,000 lies below the 30,000 contributed further down, so the expected deferral
  // shows the limit at work and not the raw contribution.
  UsCalculatorFixture fixture(
      std::vector<Json>{federalPackJson(kYear, {{"retirement", {{"traditional_401k", {{"limit", 23000}}}}}})});
  TaxContext context = coloradoContext();
  context.perUserRetirementContributions = {{"u", {{RetirementContributionType::traditional401k, 30000.0}}}};
  const auto calculator = fixture.calculator(context);
  const FederalTaxComputation federal{.adjustments = 7000};
  struct Case {
    const char* policy;
    double expected;
  };
  const double deferral = payrollDeferral(context, *calculator->rulePackForYear(kYear), kYear);
  // The three policies give three different amounts, so a policy mapped to the wrong source would
  // fail.
  for (const Case c : {Case{"payroll_only", 23000}, Case{"federal", 7000}, Case{"none", 0}}) {
    const TaxRulePack pack = TaxRulePack::fromJson(coloradoPack({{"state_retirement_deduction", c.policy}}));
    EXPECT_DOUBLE_EQ(stateRetirementAdjustment(pack.unindexed->stateRetirementDeduction, deferral, federal), c.expected)
        << c.policy;
  }
}

}  // namespace
}  // namespace kestrova::engine
