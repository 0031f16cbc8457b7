/*
 * Builds the assumption generators for one simulation run in three layers: the plan's own, then
 * the scenario's market, then the scenario's overrides, where a later layer replaces the kinds it
 * brings. The constructor sets up the recipes once, and build makes new generators from them on
 * each call. Fixed and random scenarios take their market from recipes; resampled history makes it
 * from the run's seed and dataset window instead.
 */
#include "engine/simulation/simulation_run_generators.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/simulation/historical_dividend_yield_generator.h"
#include "engine/simulation/historical_inflation_generator.h"
#include "engine/simulation/historical_path.h"
#include "engine/simulation/historical_performance_generators.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view historicalName = "historicalBlockBootstrap";

// The market of a fixed or random scenario: none for resampled history.
std::vector<AssumptionGeneratorRecipe> marketRecipesOf(const SimulationScenario& scenario,
                                                       const AssumptionMarshaller& marshaller) {
  if (scenario.factoryType == SimulationScenarioFactoryType::historicalBlockBootstrap) return {};
  std::vector<AssumptionGeneratorRecipe> recipes =
      readAssumptionRecipes(marshaller, scenario.factoryParams.assumptions());
  // Only deterministic scenarios go on to the check below; for the others a random recipe is
  // legitimate.
  if (scenario.factoryType != SimulationScenarioFactoryType::deterministic) return recipes;
  for (const AssumptionGeneratorRecipe& recipe : recipes) {
    if (recipe.isRandom()) {
      throw ArgumentError("Deterministic scenario cannot include random generator for " +
                          std::string(assumptionTypeName(recipe.kind())));
    }
  }
  return recipes;
}

// The rate of the plan's first constant dividend yield, the yield of months without one.
double dividendYieldFallback(const std::vector<AssumptionGeneratorPtr>& planGenerators) {
  // The first match in plan order wins: constants of 0.02 and 0.03 give 0.02. A yield generator of
  // another type fails the cast and is passed over, so a plan with no constant yield falls back to
  // 0.
  for (const AssumptionGeneratorPtr& generator : planGenerators) {
    if (const auto* constant = dynamic_cast<const ConstantDividendYieldGenerator*>(generator.get())) {
      return constant->rate();
    }
  }
  return 0.0;
}

// Each later generator replaces every earlier one of its kind and goes to the end.
void overlay(std::vector<AssumptionGeneratorPtr>& generators, const std::vector<AssumptionGeneratorPtr>& replacements) {
  for (const AssumptionGeneratorPtr& replacement : replacements) {
    const AssumptionKind kind = replacement->assumptionType();
    // Erasing has to come before the push, or the replacement would remove itself. Overlaying a
    // new inflation generator on inflation, dividend, bond leaves dividend, bond, new inflation.
    // If the replacements hold two of one kind, the second removes the first.
    std::erase_if(generators,
                  [kind](const AssumptionGeneratorPtr& generator) { return generator->assumptionType() == kind; });
    generators.push_back(replacement);
  }
}

}  // namespace

HistoricalInvestmentCombos investmentCombosOf(const SimulationScenario& scenario) {
  // Other scenario types get empty combos, which is harmless because only historicalGenerators
  // reads them.
  if (scenario.factoryType != SimulationScenarioFactoryType::historicalBlockBootstrap) return {};
  return scenario.factoryParams.investmentCombos().value();
}

// Delegates with a default marshaller built on the plan's start date and the same random source
// that the generators are later made with. That marshaller is a temporary and ends when the
// delegated constructor returns.
SimulationRunGenerators::SimulationRunGenerators(const FinancialPlan& plan, SimulationScenario scenario,
                                                 const std::optional<std::string>& historicalDatasetBaseDirectory,
                                                 const SharedRandomSourcePtr& random)
    : SimulationRunGenerators(plan, std::move(scenario), historicalDatasetBaseDirectory, random,
                              buildDefaultAssumptionMarshaller(plan.startDate, random)) {}

// Members are initialized in declaration order, so scenario_ must stay declared ahead of
// marketRecipes_, overrideRecipes_ and combos_, which read it. They use the member because the
// parameter has already been moved from.
SimulationRunGenerators::SimulationRunGenerators(const FinancialPlan& plan, SimulationScenario scenario,
                                                 const std::optional<std::string>& historicalDatasetBaseDirectory,
                                                 const SharedRandomSourcePtr& random,
                                                 const AssumptionMarshaller& marshaller)
    : planStart_(plan.startDate),
      planEnd_(plan.endDate),
      scenario_(std::move(scenario)),
      random_(random),
      planRecipes_(RecipesRead::of([&] { return readAssumptionRecipes(marshaller, plan.toJson()["assumptions"]); })),
      marketRecipes_(RecipesRead::of([&] { return marketRecipesOf(scenario_, marshaller); })),
      overrideRecipes_(
          RecipesRead::of([&] { return readAssumptionRecipes(marshaller, scenario_.assumptionOverrides); })),
      combos_(investmentCombosOf(scenario_)),
      datasetFolder_(historicalDatasetBaseDirectory) {}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::build(const SimulationRunAssignment& runAssignment) const {
  std::vector<AssumptionGeneratorPtr> generators = fresh(planRecipes_);
  // The market generators are made before overlay changes the list, so the dividend fallback still
  // sees the yield that the plan itself set.
  overlay(generators, marketGenerators(runAssignment, generators));
  // Overrides go on last and so win over both the plan and the market, resampled history included.
  if (!scenario_.assumptionOverrides.empty()) overlay(generators, fresh(overrideRecipes_));
  return generators;
}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::marketGenerators(
    const SimulationRunAssignment& runAssignment, const std::vector<AssumptionGeneratorPtr>& planGenerators) const {
  if (scenario_.factoryType == SimulationScenarioFactoryType::historicalBlockBootstrap) {
    return historicalGenerators(runAssignment, planGenerators);
  }
  return fresh(marketRecipes_);
}

// Keeps the order of the recipes and hands the same random source to each generator it makes.
std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::fresh(const RecipesRead& recipes) const {
  std::vector<AssumptionGeneratorPtr> generators;
  generators.reserve(recipes.value().size());
  for (const AssumptionGeneratorRecipe& recipe : recipes.value()) generators.push_back(recipe.make(random_));
  return generators;
}

std::vector<AssumptionGeneratorPtr> SimulationRunGenerators::historicalGenerators(
    const SimulationRunAssignment& runAssignment, const std::vector<AssumptionGeneratorPtr>& planGenerators) const {
  const SimulationFactoryParams& params = scenario_.factoryParams;
  const bool includeInflation = params.includeInflation().value();
  const bool includeCapitalGrowth = params.includeCapitalGrowth().value();
  const bool includeBondYield = params.includeBondYield();

  // Counts calendar months and ignores the day: 2026-01-31 to 2027-03-01 is 12 + 3 - 1 = 14.
  const int64_t planMonths = (planEnd_.year() - planStart_.year()) * 12 + planEnd_.month() - planStart_.month();
  if (planMonths < 0) throw ArgumentError("Plan duration must be positive for simulation");
  if (!runAssignment.seed) {
    throw ArgumentError(std::string(historicalName) +
                        " runSpec.seed is required; unseeded runs would redraw their blocks on every evaluation");
  }
  const auto datasetMinMonthIndex = runAssignment.runParams.datasetMinMonthIndex();
  const auto datasetMonths = runAssignment.runParams.datasetMonths();
  // Both values are needed to place the window of history that blocks are drawn from, so neither
  // has a default.
  if (!datasetMinMonthIndex || !datasetMonths) {
    throw ArgumentError(std::string(historicalName) +
                        " runSpec.runParams requires datasetMinMonthIndex and datasetMonths");
  }
  const int64_t version = runAssignment.runParams.bootstrapVersion().value_or(1);
  if (version != 1 && version != 2) {
    throw ArgumentError("Unsupported " + std::string(historicalName) + " bootstrapVersion: " + std::to_string(version));
  }
  const int64_t meanBlockMonths = runAssignment.runParams.meanBlockMonths().value_or(180);
  // Prehistory belongs to version 2 only, with 12 months when the parameter is missing. Version 1,
  // which is also what a missing version means, gets 0 even if prehistoryMonths is present.
  const int64_t prehistoryMonths = version == 2 ? runAssignment.runParams.prehistoryMonths().value_or(12) : 0;
  // The path takes planMonths + 1 months so that both the first and the last calendar month are
  // covered: 14 months apart needs 15. All the generators below are built on this one path instead
  // of drawing their own, which ties inflation, yields and growth to the same resampled history.
  const auto path = std::make_shared<HistoricalPath>(HistoricalPath::bootstrap(
      *datasetMinMonthIndex, *datasetMonths, planMonths + 1, meanBlockMonths, prehistoryMonths, *runAssignment.seed));

  std::vector<AssumptionGeneratorPtr> generators;
  if (includeInflation) {
    generators.push_back(std::make_shared<HistoricalInflationGenerator>(path, planStart_, datasetFolder_));
  }
  if (includeCapitalGrowth) {
    // Checked only when capital growth is on, so a scenario without it may leave the stock combos
    // out. The bond combos below follow the same rule.
    if (!combos_.stocks || combos_.stocks->empty()) {
      throw ArgumentError(std::string(historicalName) + " requires non-empty factoryParams.stockInvestmentCombos");
    }
    // Made first because the capital growth generator is handed this same instance. An override
    // that later replaces the dividend yield in the run's list does not change the one given to
    // capital growth here.
    auto dividendYield = std::make_shared<HistoricalDividendYieldGenerator>(
        path, planStart_, dividendYieldFallback(planGenerators), datasetFolder_);
    generators.push_back(dividendYield);
    generators.push_back(std::make_shared<HistoricalCapitalGrowthRateGenerator>(*combos_.stocks, path, planStart_,
                                                                                datasetFolder_, dividendYield));
  }
  if (includeBondYield) {
    if (!combos_.bonds || combos_.bonds->empty()) {
      throw ArgumentError(std::string(historicalName) + " requires non-empty factoryParams.bondInvestmentCombos");
    }
    generators.push_back(
        std::make_shared<HistoricalBondYieldGenerator>(*combos_.bonds, path, planStart_, datasetFolder_));
  }
  // With all three flags off this is empty, and the overlay in build then leaves the plan's own
  // generators as they are.
  return generators;
}

}  // namespace kestrova::engine
