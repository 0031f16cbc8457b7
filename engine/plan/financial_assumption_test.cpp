/*
 * Checks the JSON written for a rate or flag value, and which bond rates are refused when a value
 * is made. Both tests run a table of cases through one loop. The first builds its values with the
 * named factories, the second with ofRate, which takes the kind as an argument.
 */
#include "engine/plan/financial_assumption.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(FinancialAssumptionTest, WritesTheSnapshotFormOfEachKind) {
  struct Case {
    FinancialAssumption value;
    const char* json;
  };
  const Case cases[] = {
      {FinancialAssumption::inflation(0.03, 1.0609), R"({"type":"Inflation","name":"Inflation","annualRate":0.03})"},
      {FinancialAssumption::capitalGrowthRate(0.0),
       R"({"type":"CapitalGrowthRate","name":"Capital Growth","annualRate":0.0})"},
      {FinancialAssumption::dividendYield(0.02),
       R"({"type":"DividendYield","name":"Dividend Yield","annualRate":0.02})"},
      {FinancialAssumption::cashInterestRate(0.01),
       R"({"type":"CashInterestRate","name":"Cash Interest Rate","annualRate":0.01})"},
      {FinancialAssumption::bondYield(-0.5), R"({"type":"BondYield","name":"Bond Total Return","annualRate":-0.5})"},
      {FinancialAssumption::bondInterestYield(0.0),
       R"({"type":"BondInterestYield","name":"Bond Interest Yield","annualRate":0.0})"},
      {FinancialAssumption::salaryRaiseRate(0.025),
       R"({"type":"SalaryRaiseRate","name":"Salary Raise Rate","annualRate":0.025})"},
      {FinancialAssumption::dividendReinvestFlag(true),
       R"({"type":"DividendReinvestFlag","name":"Dividend Reinvest Flag","isReinvested":true})"},
  };
  // The dumps are compared as text, so key order and number form count too: a zero rate must come
  // out as 0.0.
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.toJson().dump(), c.json);
    EXPECT_EQ(c.value.isAnnualGrowthRate(), c.value.kind != AssumptionKind::dividendReinvestFlag) << c.json;
  }
  // The index is absent from the JSON above, so it is checked apart; 1.0609 is two years at 3%,
  // 1.03 * 1.03. ofRate takes no index and leaves it at 1.0.
  EXPECT_EQ(FinancialAssumption::inflation(0.03, 1.0609).cumulativeIndex, 1.0609);
  EXPECT_EQ(FinancialAssumption::ofRate(AssumptionKind::inflation, 0.03).cumulativeIndex, 1.0);
}

TEST(FinancialAssumptionTest, BondKindsCheckTheirRateWhenMade) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const char* totalReturn = "Bond total return must be finite and greater than -100%.";
  const char* interestYield = "Bond interest yield must be finite and nonnegative.";
  struct Case {
    AssumptionKind kind;
    double rate;
    const char* message;  // null when the rate is accepted
  };
  // The total return limit is open, so -0.99 passes and -1.0 fails. The interest limit includes
  // zero, and -0.0 passes because it compares equal to 0.0. The last two rows show that capital
  // growth and cash interest accept -3.0 and NaN unchecked.
  const Case cases[] = {
      {AssumptionKind::bondYield, -0.99, nullptr},
      {AssumptionKind::bondYield, -1.0, totalReturn},
      {AssumptionKind::bondYield, nan, totalReturn},
      {AssumptionKind::bondYield, inf, totalReturn},
      {AssumptionKind::bondInterestYield, 0.0, nullptr},
      {AssumptionKind::bondInterestYield, -0.0, nullptr},
      {AssumptionKind::bondInterestYield, -1e-12, interestYield},
      {AssumptionKind::bondInterestYield, nan, interestYield},
      {AssumptionKind::bondInterestYield, inf, interestYield},
      {AssumptionKind::capitalGrowthRate, -3.0, nullptr},
      {AssumptionKind::cashInterestRate, nan, nullptr},
  };
  for (const auto& c : cases) {
    if (c.message == nullptr) {
      EXPECT_NO_THROW(FinancialAssumption::ofRate(c.kind, c.rate)) << c.rate;
      continue;
    }
    try {
      FinancialAssumption::ofRate(c.kind, c.rate);
      // Without this line a rate that is wrongly accepted would pass the test, since the handler's
      // checks would not run.
      ADD_FAILURE() << "no error for " << c.rate;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
      EXPECT_EQ(error.name(), "annualRate");
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
