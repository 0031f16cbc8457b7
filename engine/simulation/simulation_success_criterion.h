#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/results/plan_projection_run.h"
#include "engine/simulation/simulation_criterion_config.h"
#include "engine/simulation/simulation_criterion_result.h"
#include "engine/simulation/simulation_run_ranking_basis.h"

namespace kestrova::engine {

// The one run a criterion judges. It refers to the run, which must outlive it.
struct SimulationCriterionContext {
  const PlanProjectionRun& run;
};

// Passes when the run reaches its end date with a positive net worth.
struct NeverOutOfFundsCriterion {
  std::string id;

  SimulationCriterionResult evaluate(const SimulationCriterionContext& context) const;
};

// Passes when the run completed a period and ends with at least the minimum net worth on the
// chosen basis.
struct MinFinalNetWorthCriterion {
  std::string id;
  double minimumFinalNetWorth = 0;
  SimulationRunRankingBasis basis = SimulationRunRankingBasis::nominal;

  SimulationCriterionResult evaluate(const SimulationCriterionContext& context) const;
};

// A run counts as a success when every criterion of its request passes on it.
using SimulationSuccessCriterion = std::variant<NeverOutOfFundsCriterion, MinFinalNetWorthCriterion>;

const std::string& criterionId(const SimulationSuccessCriterion& criterion);
SimulationCriterionResult evaluate(const SimulationSuccessCriterion& criterion,
                                   const SimulationCriterionContext& context);

// One criterion per configuration, in order. Throws ArgumentError for a configuration that
// does not validate.
std::vector<SimulationSuccessCriterion> buildSimulationCriteria(const std::vector<SimulationCriterionConfig>& configs);

}  // namespace kestrova::engine
