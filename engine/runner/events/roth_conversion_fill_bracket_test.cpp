#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/events/roth_conversion_amounts.h"
#include "engine/runner/events/roth_conversion_execution.h"
#include "engine/runner/loop/roth_conversion_test_support.h"
#include "engine/runner/settlement/record_period_income.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using Type = InvestmentAccountType;

// The test pack taxes a single filer 10 % to 10,000, 20 % to 40,000 and 30 % above, with no
// deductions.
struct FillCase {
  const char* name;
  double wage = 15'000;
  double targetTopRate = 0.2;
  std::optional<double> cap;
  // Alex at 75 may pay the tax out of the IRA, the only money left besides the Roth's bonds.
  bool taxFromTheIra = false;
  double amount;
};

class FillBracketTest : public ::testing::Test {
 protected:
  // A run whose plan converts by `fill`.
  TestRun runFor(const FillCase& c, const RothConversionStrategyPtr& fill) const {
    // The Roth holds bonds only, so that a tax payment, which sells stock first, draws on the IRA.
    return conversionRun(
        {alexAccount("ira", Type::traditionalIRA, 50'000), alexAccount("roth", Type::rothIRA, 1000, 1)}, {fill},
        c.taxFromTheIra ? 0 : 100'000, packs_.path(), c.taxFromTheIra ? 1950 : 1990);
  }

  static std::shared_ptr<const FillBracketRothConversion> strategy(const FillCase& c) {
    return std::make_shared<const FillBracketRothConversion>(conversionParams({"ira"}), c.targetTopRate, c.cap);
  }

  UsCalculatorFixture packs_{std::vector<Json>{federalPackJson(2025)}};
};

TEST_F(FillBracketTest, ConvertsUpToTheTopOfTheTargetBracket) {
  const FillCase cases[] = {
      {.name = "40,000 less 15,000 of wages, tax paid from the bank", .amount = 25'000},
      // 15,000 + C + the tax drawn, 1,000 + 20 % of 30,000, reach 40,000 at C = 18,000.
      {.name = "the tax drawn from the IRA fills the bracket too", .taxFromTheIra = true, .amount = 18'000},
      {.name = "a cap in whole dollars", .cap = 10'000.40, .amount = 10'000},
      {.name = "the open top bracket takes the maximum", .targetTopRate = 0.3, .amount = 50'000},
      {.name = "no bracket at 25 %", .targetTopRate = 0.25, .amount = 0},
      {.name = "wages above the bracket already", .wage = 45'000, .amount = 0},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fill = strategy(c);
    const TestRun run = runFor(c, fill);
    RunState state = seededRunState(*run, false);
    recordTaxedWage(*run, c.wage);
    const RothConversionAmountDecision decision = computeRothConversionAmount(
        *run, state, conversionTime2025, *fill, *validateRothConversion(*run, state, *fill));
    // Whole dollars may stop a dollar or two short of the ceiling.
    EXPECT_LE(decision.amount, c.amount);
    EXPECT_GE(decision.amount, c.amount - 2);
  }
}

TEST_F(FillBracketTest, AfterTheConversionTheYearsTaxableOrdinaryIncomeSitsJustBelowTheCeiling) {
  const FillCase c{.name = "tax from the IRA", .taxFromTheIra = true, .amount = 18'000};
  const auto fill = strategy(c);
  const TestRun run = runFor(c, fill);
  RunState state = seededRunState(*run, false);
  recordTaxedWage(*run, c.wage);
  handleRothConversionEvent(*run, state, RothConversionEvent(conversionTime2025, {fill}));

  const TaxSettlementPreview settlement =
      run->taxProcessorManager().forYear(2025).previewSettlement(state, conversionTime2025, false);
  ASSERT_TRUE(settlement.isFundable);
  ASSERT_TRUE(settlement.taxableOrdinaryIncome.has_value());
  // Compared in whole dollars: 40,000.30 is still within the bracket.
  EXPECT_LT(*settlement.taxableOrdinaryIncome, 40'001);
  EXPECT_GE(*settlement.taxableOrdinaryIncome, 39'998);
}

TEST_F(FillBracketTest, ACapUnderADollarConvertsNothingAndPricesNoCandidate) {
  // Room of 25,000 in the bracket, but the cap floors to 0 whole dollars.
  const FillCase c{.name = "", .cap = 0.99, .amount = 0};
  const auto fill = strategy(c);
  const TestRun run = runFor(c, fill);
  RunState state = seededRunState(*run, false);
  recordTaxedWage(*run, c.wage);
  const RothConversionAmountDecision decision =
      computeRothConversionAmount(*run, state, conversionTime2025, *fill, *validateRothConversion(*run, state, *fill));
  EXPECT_DOUBLE_EQ(decision.amount, 0);
  EXPECT_EQ(decision.candidatesEvaluated, 0);
}

TEST_F(FillBracketTest, ConvertsNothingWithoutTheUnitedStatesCalculatorOrTheYearsRecords) {
  const FillCase c{.name = "", .amount = 0};
  const auto fill = strategy(c);
  {
    SCOPED_TRACE("no record of the year yet");
    const TestRun run = runFor(c, fill);
    RunState state = seededRunState(*run, false);
    EXPECT_DOUBLE_EQ(
        computeRothConversionAmount(*run, state, conversionTime2025, *fill, *validateRothConversion(*run, state, *fill))
            .amount,
        0);
  }
  {
    SCOPED_TRACE("the flat calculator");
    const TestRun run(conversionRun(
        {alexAccount("ira", Type::traditionalIRA, 50'000), alexAccount("roth", Type::rothIRA, 1000)}, {fill}));
    RunState state = seededRunState(*run, false);
    recordTaxedWage(*run, c.wage);
    EXPECT_DOUBLE_EQ(
        computeRothConversionAmount(*run, state, conversionTime2025, *fill, *validateRothConversion(*run, state, *fill))
            .amount,
        0);
  }
}

}  // namespace
}  // namespace kestrova::engine
