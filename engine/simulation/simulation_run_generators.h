#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/assumption_generator_recipe.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/financial_plan.h"
#include "engine/simulation/decoded_value.h"
#include "engine/simulation/historical_dataset_folder.h"
#include "engine/simulation/historical_investment_combos.h"
#include "engine/simulation/simulation_run_assignment.h"
#include "engine/simulation/simulation_scenario.h"

namespace kestrova::engine {

// The stock and bond mixes a scenario's runs use: none but for resampled history. Throws the
// combos' errors.
HistoricalInvestmentCombos investmentCombosOf(const SimulationScenario& scenario);

// Makes each run's assumption generators: fresh copies of the plan's own, the scenario's market
// for the run, then the scenario's overrides, each replacing the generators of its kind that came
// before it. What does not depend on the run is read once, at construction, into recipes, and an
// error reading them is thrown by every run, where reading them on the run would have thrown it.
// Random generators draw from the source given at construction.
class SimulationRunGenerators {
 public:
  // Throws the combos' ArgumentErrors.
  SimulationRunGenerators(const FinancialPlan& plan, SimulationScenario scenario,
                          const std::optional<std::string>& historicalDatasetBaseDirectory,
                          const SharedRandomSourcePtr& random);

  // The run's generators, in order: the plan's surviving ones, then the market's, then the
  // overrides. ArgumentError for a random generator in a deterministic scenario, and for a
  // resampled-history run without its seed, its dataset window or a known bootstrap version;
  // the bootstrap's and the dataset files' errors.
  std::vector<AssumptionGeneratorPtr> build(const SimulationRunAssignment& runAssignment) const;

 private:
  using RecipesRead = DecodedValue<std::vector<AssumptionGeneratorRecipe>>;

  SimulationRunGenerators(const FinancialPlan& plan, SimulationScenario scenario,
                          const std::optional<std::string>& historicalDatasetBaseDirectory,
                          const SharedRandomSourcePtr& random, const AssumptionMarshaller& marshaller);

  std::vector<AssumptionGeneratorPtr> fresh(const RecipesRead& recipes) const;
  std::vector<AssumptionGeneratorPtr> marketGenerators(const SimulationRunAssignment& runAssignment,
                                                       const std::vector<AssumptionGeneratorPtr>& planGenerators) const;
  std::vector<AssumptionGeneratorPtr> historicalGenerators(
      const SimulationRunAssignment& runAssignment, const std::vector<AssumptionGeneratorPtr>& planGenerators) const;

  DateTime planStart_;
  DateTime planEnd_;
  SimulationScenario scenario_;
  SharedRandomSourcePtr random_;
  RecipesRead planRecipes_;
  // The fixed or random market's; with a random generator in a fixed market, its error.
  RecipesRead marketRecipes_;
  RecipesRead overrideRecipes_;
  HistoricalInvestmentCombos combos_;
  HistoricalDatasetFolder datasetFolder_;
};

}  // namespace kestrova::engine
