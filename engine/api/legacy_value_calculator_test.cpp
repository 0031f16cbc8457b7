#include "engine/api/legacy_value_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/errors.h"
#include "engine/state/investment_summary_account.h"
#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;
using Packs = std::vector<Json>;

// A run that ended on 31 December 2025 with `taxDeferred` in a 401(k) and a net worth of 700,000.
PlanProjectionRun runEndingWith(double taxDeferred, bool withFinalSnapshot = true) {
  const DateTime end = DateTime::utc(2025, 12, 31);
  PlanProjectionRun run{
      .baseSnapshot = FinancialSnapshot{.date = end}, .startDate = end, .endDate = end, .runDate = end};
  run.terminalNetWorth = 700000;
  if (withFinalSnapshot) {
    run.finalFinancialSnapshot = FinancialSnapshot{
        .date = end,
        .investmentAccounts = {std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
            .type = InvestmentAccountType::traditional401k,
            .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
            .id = "k401",
            .name = "401(k)",
            .totalBalance = taxDeferred,
        })},
    };
  }
  return run;
}

TEST(LegacyValueCalculatorTest, TaxesOneTenthOfTheBalanceAsASingleFilersIncome) {
  UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
  const auto estimate = LegacyValueCalculator::estimateFromBalances(fixture.path(), 2025, 1000000, 500000);
  // 50,000 of income: 1,000 + 6,000 + 3,000 in the fixture's brackets.
  EXPECT_EQ(estimate.toJson().dump(),
            R"({"finalNetWorth":1000000.0,"taxDeferredBalance":500000.0,"distributionYears":10,)"
            R"("annualDistribution":50000.0,"annualTaxEstimate":10000.0,"totalTaxEstimate":100000.0,)"
            R"("netOfTaxLegacyValue":900000.0,"filingStatus":"single","taxYear":2025})");
}

TEST(LegacyValueCalculatorTest, NoTaxDeferredBalanceLeavesTheNetWorthUntaxed) {
  UsCalculatorFixture noPacks(Packs{});  // the tax service must not be asked
  for (const double balance : {0.0, -250.0, std::nan("")}) {
    SCOPED_TRACE(balance);
    const auto estimate = LegacyValueCalculator::estimateFromBalances(noPacks.path(), 2030, 1234.5, balance);
    EXPECT_EQ(estimate.toJson().dump(),
              R"({"finalNetWorth":1234.5,"taxDeferredBalance":0.0,"distributionYears":10,"annualDistribution":0.0,)"
              R"("annualTaxEstimate":0.0,"totalTaxEstimate":0.0,"netOfTaxLegacyValue":1234.5,)"
              R"("filingStatus":"single","taxYear":2030})");
  }
}

TEST(LegacyValueCalculatorTest, EstimateReadsTheFinalSnapshotOfTheRun) {
  UsCalculatorFixture fixture(Packs{federalPackJson(2025)});
  const auto estimate = LegacyValueCalculator::estimate(runEndingWith(500000), fixture.path());
  EXPECT_EQ(estimate.taxYear, 2025);
  EXPECT_EQ(estimate.taxDeferredBalance, 500000);
  EXPECT_EQ(estimate.totalTaxEstimate, 100000);
  EXPECT_EQ(estimate.netOfTaxLegacyValue, 600000);
}

TEST(LegacyValueCalculatorTest, Failures) {
  UsCalculatorFixture noPacks(Packs{});
  try {
    LegacyValueCalculator::estimate(runEndingWith(500000, false), noPacks.path());
    FAIL() << "expected StateError";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(),
                 "LegacyValueCalculator.estimate requires PlanProjectionRun.finalFinancialSnapshot, which is only "
                 "null when the run produced zero completed periods.");
  }
  EXPECT_THROW(LegacyValueCalculator::estimate(runEndingWith(500000), noPacks.path()), MissingTaxRulePackError);
}

}  // namespace
}  // namespace kestrova::engine
