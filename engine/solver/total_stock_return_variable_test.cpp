/*
 * Exercises the total-return variable from candidate to changed plan, then its automatic range,
 * its checks and its JSON. The helpers fix a dividend yield of 0.02 and a current growth of 0.05,
 * so expected numbers follow from a single dividend factor. Several tests also use
 * AssumptionRateVariable directly, because the total-return variable hands its converted growth
 * rate to it.
 */
#include "engine/solver/total_stock_return_variable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"
#include "engine/solver/assumption_rate_variable.h"
#include "engine/solver/solver_variable_test_support.h"

namespace kestrova::engine {
namespace {

using testing::contextOf;
using testing::planOf;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Many tests use this as the default domain; its width of 0.1 is what the widening test adds at an
// edge.
const SolverDomain annualReturns{.min = 0.05, .max = 0.15, .step = 0.01, .unitLabel = "annual total stock return"};

// Quarterly dividends of 2 % a year: (1 + 0.02 ÷ 4)^4 = 1.005^4.
constexpr double dividendFactor = 1.020150500625;

// The defaults give a variable without a deviation; tests that need one, or another domain, pass
// it.
TotalStockReturnVariable stockReturn(std::optional<double> standardDeviation = std::nullopt,
                                     SolverDomain domain = annualReturns) {
  return TotalStockReturnVariable(0.02, 0.05, standardDeviation, std::move(domain));
}

// Inflation, growth, dividends: the growth generator is the one a candidate replaces.
FinancialPlanPtr planWithGrowth(AssumptionGeneratorPtr growth) {
  return planOf({.assumptionGenerators = {std::make_shared<ConstantInflationGenerator>(0.03, testing::planStart),
                                          std::move(growth), std::make_shared<ConstantDividendYieldGenerator>(0.02)}});
}

TEST(TotalStockReturnVariableTest, DeterministicCandidateBecomesAConstantGrowthRate) {
  const auto plan = planWithGrowth(std::make_shared<ConstantCapitalGrowthRateGenerator>(0.05));
  const auto mutation = stockReturn().apply(contextOf(plan), 0.07);

  const auto& generators = mutation.plan->assumptionGenerators;
  ASSERT_EQ(generators.size(), 3u);
  // Pointer equality shows that untouched generators are shared with the input plan, not rebuilt.
  EXPECT_EQ(generators[0], plan->assumptionGenerators[0]);
  // The old growth generator sat at index 1. It is removed and the new one is appended, so
  // dividends move up from index 2 to 1.
  EXPECT_EQ(generators[1], plan->assumptionGenerators[2]);
  const auto* growth = dynamic_cast<const ConstantCapitalGrowthRateGenerator*>(generators[2].get());
  // A fatal check, since the next line dereferences the pointer.
  ASSERT_NE(growth, nullptr);
  EXPECT_NEAR(growth->rate(), 1.07 / dividendFactor - 1, 1e-15);
  ASSERT_TRUE(mutation.assumptionOverrides.has_value());
  // The overrides hold the very generator that was put into the plan, and nothing else.
  EXPECT_EQ(*mutation.assumptionOverrides, std::vector<AssumptionGeneratorPtr>{generators[2]});
}

TEST(TotalStockReturnVariableTest, RandomMarketsKeepTheVolatilityAroundTheNewMean) {
  const auto plan = planWithGrowth(
      std::make_shared<RandomCapitalGrowthRateGenerator>(std::make_shared<SharedRandomSource>(), 0.06, 0.2));
  // Growth 0.05 once the dividends are taken off 1.05 × 1.005^4 − 1.
  const double candidate = 1.05 * dividendFactor - 1;
  // The variable carries its own deviation of 0.15 while the plan's generator has 0.2, so the
  // result tells which of the two is used.
  const auto mutation = stockReturn(0.15).apply(contextOf(plan, SolverSimulator::randomAnnualRate), candidate);

  const auto& generators = mutation.plan->assumptionGenerators;
  ASSERT_EQ(generators.size(), 3u);
  const auto* growth = dynamic_cast<const RandomCapitalGrowthRateGenerator*>(generators.back().get());
  ASSERT_NE(growth, nullptr);
  EXPECT_NEAR(growth->mean(), 0.05, 1e-15);
  // The variable's own deviation wins over the plan's 0.2.
  EXPECT_EQ(growth->stdDev(), 0.15);
  // 1.05 × e^∓0.45 − 1.
  EXPECT_NEAR(*growth->minAnnualRate(), -0.330490, 1e-6);
  // The exponent 0.45 is three times the deviation 0.15: 1.05 × e^0.45 = 1.646728, and taking off
  // 1 leaves the upper limit.
  EXPECT_NEAR(*growth->maxAnnualRate(), 0.646728, 1e-6);
  EXPECT_EQ(mutation.assumptionOverrides->size(), 1u);
}

// Applies the growth-rate variable directly, so 0.04 is already a growth rate and no dividends are
// taken out.
TEST(TotalStockReturnVariableTest, WithoutItsOwnDeviationTheGrowthRateBorrowsThePlans) {
  const auto randomPlan = planWithGrowth(
      std::make_shared<RandomCapitalGrowthRateGenerator>(std::make_shared<SharedRandomSource>(), 0.06, 0.2));
  const auto constantPlan = planWithGrowth(std::make_shared<ConstantCapitalGrowthRateGenerator>(0.06));
  // Default-built, so it holds no deviation and has to look to the plan for one.
  const AssumptionRateVariable growthRate{};

  const auto borrowed = growthRate.apply(contextOf(randomPlan, SolverSimulator::randomAnnualRate), 0.04);
  const auto* random =
      dynamic_cast<const RandomCapitalGrowthRateGenerator*>(borrowed.plan->assumptionGenerators.back().get());
  ASSERT_NE(random, nullptr);
  // Only the deviation is borrowed: the mean is the candidate, not the plan's 0.06.
  EXPECT_EQ(random->mean(), 0.04);
  EXPECT_EQ(random->stdDev(), 0.2);
  // Nothing random to borrow from, or no random markets: a constant rate.
  for (const auto& context : {contextOf(constantPlan, SolverSimulator::randomAnnualRate),
                              contextOf(randomPlan, SolverSimulator::historicalBlockBootstrap)}) {
    // The first context lacks a random generator and the second lacks the random simulator, so
    // each shows that one condition alone is not enough.
    const auto applied = growthRate.apply(context, 0.04);
    EXPECT_NE(dynamic_cast<const ConstantCapitalGrowthRateGenerator*>(applied.plan->assumptionGenerators.back().get()),
              nullptr);
  }
}

TEST(TotalStockReturnVariableTest, AutomaticRangeReachesTenPointsAroundTodaysReturn) {
  const auto context = contextOf(planOf({}));
  // Today 1.05 × 1.005^4 − 1 = 0.0711580…: 0 below (clamped), 0.1711580… rounded up above.
  const auto domain = stockReturn(std::nullopt, {.min = 0.3, .max = 0.4, .step = 0.001, .unitLabel = "r"})
                          .automaticInitialDomain(context);
  // 0.071158 − 0.1 is negative, so the lower edge is raised to 0. The variable's own range of 0.3
  // to 0.4 has no influence; only its step and label carry over.
  EXPECT_EQ(domain.min, 0.0);
  EXPECT_DOUBLE_EQ(domain.max, 0.172);
  EXPECT_EQ(domain.step, 0.001);
  EXPECT_EQ(domain.unitLabel, "r");
  // A high return is held to 1 above and rounded down below.
  const auto high = TotalStockReturnVariable(0, 0.95, std::nullopt, annualReturns).automaticInitialDomain(context);
  // With no dividends the factor is 1 and today's total is 0.95. The reach of 0.1 gives 0.85 below
  // and 1.05 above, which is held to 1.
  EXPECT_DOUBLE_EQ(high.min, 0.85);
  EXPECT_EQ(high.max, 1.0);
}

TEST(TotalStockReturnVariableTest, WideningAddsTheRangesWidthWithinZeroToOne) {
  const auto context = contextOf(planOf({}));
  // Builds a variable around the given domain, because widening starts from the domain it holds.
  const auto widen = [&](SolverDomain domain, SolverDomainEdge edge) {
    return stockReturn(std::nullopt, domain).expandedAutomaticDomain(context, edge);
  };
  const auto upper = widen(annualReturns, SolverDomainEdge::upper);
  ASSERT_TRUE(upper.has_value());
  // Only the edge asked for moves; the opposite one stays exactly as it was.
  EXPECT_EQ(upper->min, 0.05);
  EXPECT_DOUBLE_EQ(upper->max, 0.25);
  EXPECT_EQ(upper->unitLabel, annualReturns.unitLabel);
  const auto lower = widen(annualReturns, SolverDomainEdge::lower);
  ASSERT_TRUE(lower.has_value());
  // 0.05 less the width 0.1 is −0.05, which is raised to 0.
  EXPECT_EQ(lower->min, 0.0);
  EXPECT_EQ(lower->max, 0.15);
  // The width 0.15 would carry 0.95 to 1.10, so the cap decides.
  EXPECT_EQ(widen({.min = 0.8, .max = 0.95, .step = 0.01}, SolverDomainEdge::upper)->max, 1.0);
  // An edge already at its limit gives none, and a search can tell that there is nowhere further
  // to go.
  EXPECT_EQ(widen({.min = 0.5, .max = 1, .step = 0.01}, SolverDomainEdge::upper), std::nullopt);
  EXPECT_EQ(widen({.min = 0, .max = 0.1, .step = 0.01}, SolverDomainEdge::lower), std::nullopt);
}

TEST(TotalStockReturnVariableTest, ValidationMessages) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Early rows hold several bad values at once, so each message also fixes the order of the
  // checks: domain, dividend yield, capital growth, deviation.
  const struct {
    TotalStockReturnVariable variable;
    const char* message;
  } cases[] = {
      {TotalStockReturnVariable(nan, nan, -1, {.min = 0, .max = 0.1, .step = 0}),
       "solver.variable.domain.step must be positive and finite, got 0.0"},
      {TotalStockReturnVariable(nan, nan, -1, annualReturns),
       "solver.variable.fixedDividendYield must be finite, got NaN"},
      {TotalStockReturnVariable(0.02, std::numeric_limits<double>::infinity(), -1, annualReturns),
       "solver.variable.currentCapitalGrowthRate must be finite, got Infinity"},
      {stockReturn(0.0), "solver.variable.annualStandardDeviation must be finite and positive, got 0.0"},
      {stockReturn(nan), "solver.variable.annualStandardDeviation must be finite and positive, got NaN"},
  };
  for (const auto& [variable, message] : cases) {
    EXPECT_THAT([&] { variable.validate("solver.variable"); }, ThrowsMessage<ArgumentError>(StrEq(message)));
  }
  EXPECT_NO_THROW(stockReturn().validate("solver.variable"));
  // An unset deviation and a positive one are both valid; only a value that is present gets
  // checked.
  EXPECT_NO_THROW(stockReturn(0.15).validate("solver.variable"));
  // Passes even for a plan with no generators, since this variable asks nothing of the plan here.
  EXPECT_NO_THROW(stockReturn().validateAgainstPlan(planOf({}), "solver.variable", std::nullopt));
}

TEST(TotalStockReturnVariableTest, DocumentsObjectiveAndDeviation) {
  // Without a deviation the key is absent. Comparing the dumped text also fixes the order of the
  // keys.
  EXPECT_EQ(stockReturn().toJson().dump(),
            R"({"type":"totalStockReturn","fixedDividendYield":0.02,"currentCapitalGrowthRate":0.05,)"
            R"("domain":{"min":0.05,"max":0.15,"step":0.01,"unitLabel":"annual total stock return"}})");
  // A new domain must keep the yield, growth and deviation, so the copy is checked through its
  // JSON.
  const auto withDeviation = stockReturn(0.15).withDomain({.min = 0, .max = 0.5, .step = 0.01, .unitLabel = "x"});
  EXPECT_EQ(withDeviation->toJson().dump(),
            R"({"type":"totalStockReturn","fixedDividendYield":0.02,"currentCapitalGrowthRate":0.05,)"
            R"("annualStandardDeviation":0.15,"domain":{"min":0.0,"max":0.5,"step":0.01,"unitLabel":"x"}})");
  EXPECT_EQ(withDeviation->annualStandardDeviation(), 0.15);
  EXPECT_TRUE(withDeviation->supportsObjective(SolverObjective::minFeasible));
  // The variable accepts the search for the lowest workable return and refuses the one for the
  // highest.
  EXPECT_FALSE(withDeviation->supportsObjective(SolverObjective::maxFeasible));
  // The growth-rate variable writes a target in place of the yield and current growth.
  EXPECT_EQ((AssumptionRateVariable{.annualStandardDeviation = 0.2, .domain = annualReturns}.toJson().dump()),
            R"({"type":"assumptionRate","target":"capitalGrowthRate","annualStandardDeviation":0.2,)"
            R"("domain":{"min":0.05,"max":0.15,"step":0.01,"unitLabel":"annual total stock return"}})");
}

}  // namespace
}  // namespace kestrova::engine
