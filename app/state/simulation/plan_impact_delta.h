#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/results/plan_projection_run.h"
#include "engine/simulation/simulation_result.h"

namespace kestrova::app {

// The six results the impact bar compares, in this order.
enum class PlanImpactMetricId {
  endNetWorth,
  totalTaxesPaid,
  legacyValue,
  projectionSurvival,
  simulationSuccessRate,
  medianSimulationFinalNetWorth,
};

enum class PlanImpactMetricStatus { loading, available, unavailable, failed };

// One compared result: the saved plan's side and the draft's, in today's money (the plain rate
// for the success rate) and, for money results, in future money too.
struct PlanImpactMetricDelta {
  PlanImpactMetricId id = PlanImpactMetricId::endNetWorth;
  std::string label;
  PlanImpactMetricStatus status = PlanImpactMetricStatus::loading;
  std::optional<double> savedValue;
  std::optional<double> draftValue;
  std::optional<double> delta;
  std::optional<double> savedFutureValue;
  std::optional<double> draftFutureValue;
  std::optional<std::string> savedText;
  std::optional<std::string> draftText;
  std::optional<std::string> message;

  bool operator==(const PlanImpactMetricDelta&) const = default;
};

using PlanImpactDeltas = std::vector<PlanImpactMetricDelta>;

// The figures of one run that the comparison reads; zero where a run kind has none.
struct PlanImpactSnapshot {
  double finalNetWorthInflationAdjusted = 0;
  double finalNetWorth = 0;
  double totalTaxesPaidInflationAdjusted = 0;
  double totalTaxesPaid = 0;
  double legacyValueInflationAdjusted = 0;
  double legacyValue = 0;
  bool projectionSurvives = false;
  double simulationSuccessRate = 0;
  double medianFinalNetWorthInflationAdjusted = 0;
  double medianFinalNetWorth = 0;
};

// Of a projection run; the legacy value is estimated only when the run has final balances and a
// rule-pack folder is given. Throws what the estimate throws.
PlanImpactSnapshot projectionImpactSnapshot(const engine::PlanProjectionRun& run,
                                            const std::optional<std::string>& taxRulePackFolder);
PlanImpactSnapshot simulationImpactSnapshot(const engine::SimulationResult& result);

// Which runs of a comparison failed.
struct PlanImpactFailures {
  bool savedProjection = false;
  bool draftProjection = false;
  bool savedSimulation = false;
  bool draftSimulation = false;
};

// The six rows in metric order. A failed run turns the rows of its comparison into failed rows
// that keep the figures of the other side only.
PlanImpactDeltas buildImpactDeltas(const PlanImpactSnapshot& saved, const PlanImpactSnapshot& draft,
                                   PlanImpactFailures failures);

// Placeholders while a comparison runs, and the rows of a comparison that failed as a whole.
PlanImpactDeltas loadingProjectionImpactDeltas();
PlanImpactDeltas loadingSimulationImpactDeltas();
PlanImpactDeltas failedProjectionImpactDeltas();
PlanImpactDeltas failedSimulationImpactDeltas();

bool isMoneyMetric(PlanImpactMetricId id);

}  // namespace kestrova::app
