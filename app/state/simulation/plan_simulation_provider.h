#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/projection/projection_runner_provider.h"
#include "engine/simulation/simulation_progress.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_result.h"

namespace kestrova::app {

using SimulationResultPtr = std::shared_ptr<const engine::SimulationResult>;

// How far the plan's running simulation has come; none before the first report, after a
// failure and after its result was cleared. Kept alive.
class PlanSimulationProgressNotifier : public reactive::Notifier<std::optional<engine::SimulationProgress>> {
 public:
  explicit PlanSimulationProgressNotifier(const std::string&) {}

  std::optional<engine::SimulationProgress> build(reactive::Ref& ref) override;
  void set(std::optional<engine::SimulationProgress> progress) { setState(progress); }
};

extern const reactive::Family<reactive::NotifierProvider<PlanSimulationProgressNotifier>, std::string>
    planSimulationProgressProvider;

// The simulation of a plan's draft, run when the user asks on a long-lived worker that reports
// every finished run. Null until then; cleared (to null, with its progress) when the draft's
// calculation signature or its simulation settings change, kept through other edits. Single
// runs are re-run in detail on demand and cached per run index until the next simulation.
class PlanSimulationNotifier : public reactive::AsyncNotifier<SimulationResultPtr>,
                               public std::enable_shared_from_this<PlanSimulationNotifier> {
 public:
  explicit PlanSimulationNotifier(std::string planId) : planId_(std::move(planId)) {}

  QCoro::Task<SimulationResultPtr> build(reactive::Ref& ref) override;

  // Publishes loading, then the result or the failure; never throws. Each call runs its own
  // worker; the outcome that ends last is shown.
  QCoro::Task<> run();

  // The run with its period summaries: the run itself when it has them, else a cached or fresh
  // detailed re-run, which also replaces the run in the published result. Throws.
  QCoro::Task<engine::SimulationRunResult> loadRunDetail(engine::SimulationRunResult runResult);

 private:
  // What the last completed simulation was run with.
  struct RunContext {
    engine::FinancialPlanPtr plan;
    std::shared_ptr<const engine::CurrentFinancialState> state;
    engine::SimulationRequest request;
    HouseholdPtr household;
    std::optional<std::string> rulePackFolder;
    std::optional<std::string> datasetFolder;
  };

  void clearCompletedResult();

  std::string planId_;
  std::shared_ptr<const RunContext> context_;
  std::map<int64_t, engine::SimulationRunResult> details_;
};

extern const reactive::Family<reactive::AsyncNotifierProvider<PlanSimulationNotifier>, std::string>
    planSimulationProvider;

// A copy of `result` whose run with the detailed run's index is the detailed run.
engine::SimulationResult replaceRun(const engine::SimulationResult& result,
                                    const engine::SimulationRunResult& detailed);

}  // namespace kestrova::app
