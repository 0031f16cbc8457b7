// Which assumptions a candidate simulation holds at constants, and what an answer reports.

#include "engine/solver/solver_assumption_resolution.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"
#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;

// Stores a mean and a deviation but no "value", so code that holds this generator constant has to
// fall back to the mean.
Json random(double mean, double stdDev) {
  return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
}

// Both the stored form of a fixed assumption and the form a held one is expected to take, so the
// same helper builds inputs and expected documents.
Json constant(double value) {
  return Json{{"type", "constant"}, {"params", {{"value", value}}}};
}

// A stored random generator whose params carry both a value and a mean, as a hand-edited plan may.
class StoredRandomWithValue final : public JsonAssumptionGenerator {
 public:
  // Gives the same 0.07 that toJson carries as "value", whatever the date and span, so the 0.05
  // mean shows up only if someone reads the wrong param.
  FinancialAssumption generate(const DateTime&, const TimeSpan&) override {
    return FinancialAssumption::capitalGrowthRate(0.07);
  }
  AssumptionKind assumptionType() const override { return AssumptionKind::capitalGrowthRate; }
  // The capital R differs from the lowercase "random" of the helper above, so matching this
  // generator depends on the case being ignored.
  std::string_view generatorType() const override { return "Random"; }
  Json toJson() const override { return {{"type", "Random"}, {"params", {{"value", 0.07}, {"mean", 0.05}}}}; }
};

// Takes an object keyed by assumption name. The years 2030 to 2040 are only a frame, since the
// tests look at the assumptions and not at a run.
FinancialPlan planWithAssumptions(Json assumptions) {
  return planOf(2030, 2040, {{"assumptions", assumptions}});
}

// The rate is dereferenced without a check, so pass only a generator that has a stored rate to
// read.
double constantRateOf(const AssumptionGeneratorPtr& generator) {
  return *storedGeneratorRate(*generator);
}

TEST(SolverAssumptionResolutionTest, RandomAssumptionsAreHeldAtTheirValueElseTheirMean) {
  // Random entries sit on both sides of a constant one, so the result shows that skipping
  // inflation keeps the order of the others.
  FinancialPlan plan = planWithAssumptions({{"capitalGrowthRate", random(0.06, 0.15)},
                                            {"inflation", constant(0.02)},
                                            {"cashInterestRate", random(0.025, 0.01)}});
  auto overrides = deterministicAssumptionOverrides(plan);
  // An ASSERT rather than an EXPECT, because the lines below index the vector and must not run if
  // it is shorter.
  ASSERT_EQ(overrides.size(), 2u);  // the constant inflation is left alone
  EXPECT_EQ(overrides[0]->assumptionType(), AssumptionKind::capitalGrowthRate);
  // The cast is to a reference, so an override that is not a JsonAssumptionGenerator throws
  // std::bad_cast and fails the test.
  EXPECT_EQ(dynamic_cast<JsonAssumptionGenerator&>(*overrides[0]).generatorType(), "constant");
  EXPECT_DOUBLE_EQ(constantRateOf(overrides[0]), 0.06);
  EXPECT_DOUBLE_EQ(constantRateOf(overrides[1]), 0.025);

  // "value" wins over "mean", and the type name is compared without regard to case.
  plan.assumptionGenerators = {std::make_shared<StoredRandomWithValue>()};
  // The list was replaced as a whole, so the single override comes from the stored generator
  // alone: 0.07 from "value", not 0.05 from "mean".
  overrides = deterministicAssumptionOverrides(plan);
  ASSERT_EQ(overrides.size(), 1u);
  EXPECT_DOUBLE_EQ(constantRateOf(overrides[0]), 0.07);
}

TEST(SolverAssumptionResolutionTest, HistoryPinsOnlyWhatItDoesNotSupply) {
  // All seven are random, so a kind absent from the result is absent because history supplies it,
  // not because it was already constant.
  const FinancialPlan plan = planWithAssumptions({{"inflation", random(0.03, 0.01)},
                                                  {"capitalGrowthRate", random(0.06, 0.15)},
                                                  {"dividendYield", random(0.02, 0.005)},
                                                  {"bondYield", random(0.04, 0.05)},
                                                  {"cashInterestRate", random(0.025, 0.01)},
                                                  {"bondInterestYield", random(0.03, 0.01)},
                                                  {"salaryRaiseRate", random(0.02, 0.01)}});
  // Reduces the generators to their kinds in order, so one comparison checks which are pinned,
  // that none repeats, and their sequence.
  const auto kindsOf = [](const std::vector<AssumptionGeneratorPtr>& generators) {
    std::vector<AssumptionKind> kinds;
    for (const auto& generator : generators) kinds.push_back(generator->assumptionType());
    return kinds;
  };
  // With the default params history supplies inflation, capital growth, dividend yield and bond
  // yield, which leaves three of the seven to pin. The call after it turns inflation off and names
  // no bonds, so those two join the list and five are pinned.
  EXPECT_EQ(kindsOf(historicalAssumptionOverrides(plan, defaultHistoricalSimulationFactoryParams())),
            (std::vector{AssumptionKind::cashInterestRate, AssumptionKind::bondInterestYield,
                         AssumptionKind::salaryRaiseRate}));
  // Without bond combinations and without the flag, bonds are not taken from history.
  EXPECT_EQ(kindsOf(historicalAssumptionOverrides(plan, {{"includeInflation", false}})),
            (std::vector{AssumptionKind::inflation, AssumptionKind::bondYield, AssumptionKind::cashInterestRate,
                         AssumptionKind::bondInterestYield, AssumptionKind::salaryRaiseRate}));
  // A flag must be a real boolean; the text "yes" is refused rather than read as true.
  EXPECT_THROW(historicallySourcedAssumptions({{"includeCapitalGrowth", "yes"}}), TypeError);
}

TEST(SolverAssumptionResolutionTest, FactoryAssumptionsAreReadAsAPlanReadsThemAndHeldAtTheirMeans) {
  // Mixes a full generator document with a bare number, since both forms are accepted under
  // "assumptions".
  const Json params{{"assumptions", {{"capitalGrowthRate", random(0.065, 0.19)}, {"bondInterestYield", 0.035}}}};
  const auto overrides = deterministicFactoryAssumptionOverrides(params, DateTime::utc(2030, 1, 1));
  ASSERT_EQ(overrides.size(), 2u);
  EXPECT_DOUBLE_EQ(constantRateOf(overrides[0]), 0.065);
  EXPECT_EQ(dynamic_cast<JsonAssumptionGenerator&>(*overrides[0]).generatorType(), "constant");
  EXPECT_DOUBLE_EQ(constantRateOf(overrides[1]), 0.035);
  // Params without an "assumptions" key give no overrides rather than an error.
  EXPECT_TRUE(deterministicFactoryAssumptionOverrides(Json::object(), DateTime::utc(2030, 1, 1)).empty());
}

TEST(SolverAssumptionResolutionTest, OverridesKeepOneDocumentPerKeyTheLaterWinning) {
  // Three generators become one entry: the second growth rate replaces the first, 0.08 over 0.05,
  // and the reinvest flag leaves no key at all.
  const Json overrides = assumptionOverridesToJson({std::make_shared<ConstantCapitalGrowthRateGenerator>(0.05),
                                                    std::make_shared<ConstantDividendReinvestFlagGenerator>(true),
                                                    std::make_shared<ConstantCapitalGrowthRateGenerator>(0.08)});
  EXPECT_EQ(overrides, (Json{{"capitalGrowthRate", constant(0.08)}}));
}

TEST(SolverAssumptionResolutionTest, ResolvedAssumptionsLayerPlanFactoryAndOverrides) {
  // The lowest layer. Inflation goes from 0.025 here to the factory's 0.03; capital growth goes
  // from 0.06 to the factory's 0.055 and then to the override's 0.07.
  const FinancialPlan plan =
      planWithAssumptions({{"inflation", random(0.025, 0.01)}, {"capitalGrowthRate", random(0.06, 0.15)}});
  const Json params{{"assumptions",
                     {{"inflation", 0.03},
                      {"capitalGrowthRate", {{"type", "random"}, {"params", {{"value", 0.05}, {"mean", 0.055}}}}}}}};
  const ResolvedSolverAssumptions resolved = resolveSolverAssumptions(
      {}, plan, {std::make_shared<RandomCapitalGrowthRateGenerator>(std::make_shared<SharedRandomSource>(), 0.07, 0.2)},
      params);

  EXPECT_DOUBLE_EQ(resolved.rates.at("inflation"), 0.03);  // a bare number clears the deviation
  EXPECT_FALSE(resolved.standardDeviations.contains("inflation"));
  // The override replaces both the rate and the deviation of the layers below, so neither the
  // factory's 0.055 nor the plan's 0.15 remains.
  EXPECT_DOUBLE_EQ(resolved.rates.at("capitalGrowthRate"), 0.07);
  EXPECT_DOUBLE_EQ(resolved.standardDeviations.at("capitalGrowthRate"), 0.2);
  // The params come back as given; the overrides are not merged into them.
  EXPECT_EQ(resolved.simulatorParams, params);

  // The factory reads "mean" before "value", unlike a stored generator.
  EXPECT_DOUBLE_EQ(resolveSolverAssumptions({}, plan, {}, params).rates.at("capitalGrowthRate"), 0.055);
}

TEST(SolverAssumptionResolutionTest, MinimumSuccessRateIsTheHighestAsked) {
  // With no constraint the answer is 0.9, the same figure as the default threshold of
  // MinSuccessRate.
  EXPECT_DOUBLE_EQ(resolveMinSuccessRate({}), 0.9);
  EXPECT_DOUBLE_EQ(resolveMinSuccessRate({MinSuccessRate{"a", 0.8}}), 0.8);
  // ProjectionNeverDepletes counts as asking for 1.0, so it outranks the 0.8 beside it.
  EXPECT_DOUBLE_EQ(resolveMinSuccessRate({MinSuccessRate{"a", 0.8}, ProjectionNeverDepletes{"b"}}), 1.0);
}

}  // namespace
}  // namespace kestrova::engine
