/*
 * Compares the saved and the draft version of a plan by running both, once through the projection
 * and once through the simulation. Each of the two builds loads the review and run inputs, stops
 * with no rows when nothing that affects the calculation changed, waits for a quiet moment while
 * the plan is dirty, and then runs the saved side before the draft side. A failed run is logged
 * and becomes null, which buildImpactDeltas turns into failed rows for that side. Heavy work goes
 * to the shared worker pool, and after suspending, a build checks that its ref is still live
 * before it reads from it again.
 */
#include "app/state/simulation/plan_impact_providers.h"

#include <chrono>

#include "app/plan/plan_run_preparation.h"
#include "app/plan/projection_run_anchor.h"
#include "app/services/app_error_log.h"
#include "app/state/core/delay_timer.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/projection/run_inputs.h"
#include "app/workers/completer.h"
#include "app/workers/worker_pool.h"
#include "engine/api/financial_plan_simulator.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace impact_detail {

// What a comparison reads of the review state. A new review state with the same plans and
// settings (the save flag moving) is no change.
struct ImpactReview {
  engine::FinancialPlanPtr savedPlan;
  engine::FinancialPlanPtr draftPlan;
  SimulationSettings savedSettings;
  SimulationSettings draftSettings;
  bool calculationChanges = false;
  bool dirty = false;

  // Plans by identity; simulation settings have no equality of their own, their JSON tells a change.
  bool operator==(const ImpactReview& other) const {
    return savedPlan == other.savedPlan && draftPlan == other.draftPlan &&
           savedSettings.toJson() == other.savedSettings.toJson() &&
           draftSettings.toJson() == other.draftSettings.toJson();
  }
};

// The review, the run inputs and both plans prepared for a run.
struct ImpactInputs {
  ImpactReview review;
  RunInputs run;
  // These two are the results of preparePlanForRun and the ones the runners get; the plans inside
  // review are as the review state gave them.
  engine::FinancialPlanPtr savedPlan;
  engine::FinancialPlanPtr draftPlan;
};

}  // namespace impact_detail

namespace {

using impact_detail::ImpactInputs;
using impact_detail::ImpactReview;

// The quiet time before the runs of a dirty plan; a plan that is not dirty starts without it.
constexpr std::chrono::milliseconds impactDelay{350};

// captureImpact keeps a reference to its label while suspended. These strings live at namespace
// scope and so outlast each run; a temporary label would not be safe to pass there.
const std::string savedProjectionLabel = "calculate saved-plan projection impact";
const std::string draftProjectionLabel = "calculate draft-plan projection impact";
const std::string savedSimulationLabel = "calculate saved-plan simulation impact";
const std::string draftSimulationLabel = "calculate draft-plan simulation impact";

ImpactReview impactReviewOf(const PlanReviewState& state) {
  return {state.savedPlan,
          state.draftPlan,
          state.savedSimulationSettings,
          state.draftSimulationSettings,
          state.hasCalculationChanges(),
          state.isDirty()};
}

// Both plans are prepared with the same state and household, so a difference between their results
// comes from the plans or their settings. The coroutine holds references, so ref and planId must
// live until it ends.
QCoro::Task<ImpactInputs> loadImpactInputs(reactive::Ref& ref, const std::string& planId) {
  ImpactInputs inputs;
  inputs.review = co_await ref.selectFuture(planReviewProvider(planId), &impactReviewOf);
  inputs.run = co_await watchRunInputs(ref);
  inputs.savedPlan = preparePlanForRun(inputs.review.savedPlan, *inputs.run.state, inputs.run.household.get());
  inputs.draftPlan = preparePlanForRun(inputs.review.draftPlan, *inputs.run.state, inputs.run.household.get());
  co_return inputs;
}

// Ends after the delay; fails with "Impact comparison cancelled." when this build ends first.
QCoro::Task<> waitForQuiet(reactive::Ref& ref) {
  workers::Completer<bool> quiet;
  // The callback and the dispose handler below each hold a copy of the completer, and the wait
  // ends with whichever of them comes first.
  std::shared_ptr<DelayTimer> timer =
      ref.read(delaySchedulerProvider)(impactDelay, [quiet]() mutable { quiet.complete(true); });
  // The handler also holds the timer, which keeps it reachable for cancelling. Failing the wait
  // matters as much as cancelling: with the timer gone, nothing else would wake the suspended
  // build.
  ref.onDispose([timer, quiet]() mutable {
    timer->cancel();
    quiet.fail(std::make_exception_ptr(engine::StateError("Impact comparison cancelled.")));
  });
  QCoro::Task<bool> waiting = quiet.future();
  co_await std::move(waiting);
}

// The run's value, or null after logging its failure under the label.
template <typename Ptr>
QCoro::Task<Ptr> captureImpact(const std::string& label, QCoro::Task<Ptr> run) {
  try {
    co_return co_await std::move(run);
  } catch (...) {
    reportUnexpectedError(label, std::current_exception());
  }
  co_return Ptr();
}

QCoro::Task<PlanImpactSnapshot> projectionSnapshotOnPool(PlanProjectionRunPtr run,
                                                         std::optional<std::string> rulePackFolder) {
  // A failed run gives a snapshot of zeros. They are not shown, because the failure flag set for
  // the same side clears its figures in buildImpactDeltas.
  if (!run) co_return PlanImpactSnapshot{};
  // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
  auto snapshot = [run = std::move(run), rulePackFolder = std::move(rulePackFolder)] {
    return projectionImpactSnapshot(*run, rulePackFolder);
  };
  QCoro::Task<PlanImpactSnapshot> building = workers::sharedWorkerPool().run(std::move(snapshot));
  co_return co_await std::move(building);
}

PlanImpactSnapshot simulationSnapshotOf(const SimulationResultPtr& result) {
  return result ? simulationImpactSnapshot(*result) : PlanImpactSnapshot{};
}

// Cuts at the fourth row, as simulationRows does, and relies on buildImpactDeltas returning its
// full list with the projection rows first.
PlanImpactDeltas projectionRows(const PlanImpactDeltas& rows) {
  return PlanImpactDeltas(rows.begin(), rows.begin() + 4);
}

PlanImpactDeltas simulationRows(const PlanImpactDeltas& rows) {
  return PlanImpactDeltas(rows.begin() + 4, rows.end());
}

QCoro::Task<PlanImpactDeltas> buildProjectionImpact(reactive::Ref& ref, const std::string& planId) {
  ref.keepAlive();
  const ImpactInputs inputs = co_await loadImpactInputs(ref, planId);
  // An empty list means that there is nothing to compare; no run is started, and no rows with a
  // delta of 0 are made.
  if (!inputs.review.calculationChanges) co_return PlanImpactDeltas{};
  // When this build ends during the wait, the error leaves the function here and its runs never
  // start. Edits that follow each other within 350 milliseconds therefore cost one comparison, not
  // one each.
  if (inputs.review.dirty) co_await waitForQuiet(ref);
  if (!ref.isLive()) co_return PlanImpactDeltas{};
  // Taken once and given to both runs, so that the saved and the draft projection start at the
  // same moment and the clock adds no difference.
  const engine::DateTime runStart = projectionRunAnchor(*inputs.run.state);
  const ProjectionRunner runner = ref.read(planImpactProjectionRunnerProvider);
  // The resolver is fetched while the ref is known to be live and is called only after both runs,
  // without going back to the ref.
  const DataFolderResolver rulePacks = ref.read(engineDataFoldersProvider).rulePacks;

  QCoro::Task<PlanProjectionRunPtr> savedRunning =
      runner(inputs.savedPlan, inputs.run.state, inputs.run.household, runStart);
  QCoro::Task<PlanProjectionRunPtr> savedCapture = captureImpact(savedProjectionLabel, std::move(savedRunning));
  const PlanProjectionRunPtr saved = co_await std::move(savedCapture);
  // The runs follow one another, so a build that ended during the saved run skips the draft run
  // altogether.
  if (!ref.isLive()) co_return PlanImpactDeltas{};
  QCoro::Task<PlanProjectionRunPtr> draftRunning =
      runner(inputs.draftPlan, inputs.run.state, inputs.run.household, runStart);
  QCoro::Task<PlanProjectionRunPtr> draftCapture = captureImpact(draftProjectionLabel, std::move(draftRunning));
  const PlanProjectionRunPtr draft = co_await std::move(draftCapture);
  if (!ref.isLive()) co_return PlanImpactDeltas{};

  // Only the two runs go through captureImpact. An error from the folder lookup or from building a
  // snapshot fails the whole provider instead of one side.
  const std::optional<std::string> rulePackFolder = co_await rulePacks();
  QCoro::Task<PlanImpactSnapshot> savedSnapshotting = projectionSnapshotOnPool(saved, rulePackFolder);
  const PlanImpactSnapshot savedSnapshot = co_await std::move(savedSnapshotting);
  QCoro::Task<PlanImpactSnapshot> draftSnapshotting = projectionSnapshotOnPool(draft, rulePackFolder);
  const PlanImpactSnapshot draftSnapshot = co_await std::move(draftSnapshotting);
  const PlanImpactFailures failures{.savedProjection = !saved, .draftProjection = !draft};
  // buildImpactDeltas fills all six rows; the simulation rows hold only zeros here and are cut
  // off.
  co_return projectionRows(buildImpactDeltas(savedSnapshot, draftSnapshot, failures));
}

QCoro::Task<PlanImpactDeltas> buildSimulationImpact(reactive::Ref& ref, const std::string& planId) {
  ref.keepAlive();
  const ImpactInputs inputs = co_await loadImpactInputs(ref, planId);
  if (!inputs.review.calculationChanges) co_return PlanImpactDeltas{};
  if (inputs.review.dirty) co_await waitForQuiet(ref);
  if (!ref.isLive()) co_return PlanImpactDeltas{};
  const ImpactSimulationRunner runner = ref.read(planImpactSimulationRunnerProvider);

  // Each side runs with its own settings, saved with saved and draft with draft, so that a change
  // of settings shows in the comparison just as a change of the plan does.
  QCoro::Task<SimulationResultPtr> savedRunning =
      runner(inputs.savedPlan, inputs.run.state, inputs.review.savedSettings, inputs.run.household);
  QCoro::Task<SimulationResultPtr> savedCapture = captureImpact(savedSimulationLabel, std::move(savedRunning));
  const SimulationResultPtr saved = co_await std::move(savedCapture);
  if (!ref.isLive()) co_return PlanImpactDeltas{};
  QCoro::Task<SimulationResultPtr> draftRunning =
      runner(inputs.draftPlan, inputs.run.state, inputs.review.draftSettings, inputs.run.household);
  QCoro::Task<SimulationResultPtr> draftCapture = captureImpact(draftSimulationLabel, std::move(draftRunning));
  const SimulationResultPtr draft = co_await std::move(draftCapture);

  const PlanImpactFailures failures{.savedSimulation = !saved, .draftSimulation = !draft};
  // Reducing a result to a snapshot only reads a few metrics, so it is done in place and not on
  // the pool as for projections.
  co_return simulationRows(buildImpactDeltas(simulationSnapshotOf(saved), simulationSnapshotOf(draft), failures));
}

// A free coroutine: its frame owns its arguments, whatever becomes of the runner object.
QCoro::Task<SimulationResultPtr> simulateOnPool(EngineDataFolders folders, engine::FinancialPlanPtr plan,
                                                std::shared_ptr<const engine::CurrentFinancialState> state,
                                                SimulationSettings settings, HouseholdPtr household) {
  // Both folders are resolved before the pool gets the work, since the closure below runs as plain
  // code and cannot await them.
  std::optional<std::string> rulePackFolder = co_await folders.rulePacks();
  std::optional<std::string> datasetFolder = co_await folders.historicalDataset();
  // The closure holds shared pointers to the plan and the state and a copy of the household, if
  // there is one, so it does not depend on the caller while it runs. The request is made from the
  // settings here, before the work moves to the pool.
  auto simulate = [plan, state, request = settings.toSimulationRequest(),
                   options =
                       engine::SimulationRunOptions{.household = household ? std::optional(*household) : std::nullopt,
                                                    .taxRulePackBaseDirectory = std::move(rulePackFolder),
                                                    .historicalDatasetBaseDirectory = std::move(datasetFolder)}] {
    return std::make_shared<const engine::SimulationResult>(
        engine::FinancialPlanSimulator().simulate(plan, *state, request, options));
  };
  QCoro::Task<SimulationResultPtr> running = workers::sharedWorkerPool().run(std::move(simulate));
  co_return co_await std::move(running);
}

}  // namespace

// Forwards the general projection runner under a name of its own. The impact build reads this one,
// so a different runner can be supplied here without changing projectionRunnerProvider for its
// other readers.
const reactive::Provider<ProjectionRunner> planImpactProjectionRunnerProvider(
    "planImpactProjectionRunnerProvider", [](reactive::Ref& ref) { return ref.read(projectionRunnerProvider); });

const reactive::Provider<ImpactSimulationRunner> planImpactSimulationRunnerProvider(
    "planImpactSimulationRunnerProvider", [](reactive::Ref& ref) {
      // The folder resolvers are captured by value when the runner is created, so calling it later
      // needs no ref.
      return ImpactSimulationRunner([folders = ref.read(engineDataFoldersProvider)](
                                        engine::FinancialPlanPtr plan,
                                        std::shared_ptr<const engine::CurrentFinancialState> state,
                                        SimulationSettings settings, HouseholdPtr household) {
        return simulateOnPool(folders, std::move(plan), std::move(state), std::move(settings), std::move(household));
      });
    });

// Projection and simulation have separate families, keyed by plan id, so the projection rows do
// not have to wait for the simulation and an error in one leaves the other alone.
const reactive::Family<reactive::FutureProvider<PlanImpactDeltas>, std::string> planProjectionImpactProvider(
    "planProjectionImpactProvider", &buildProjectionImpact);

const reactive::Family<reactive::FutureProvider<PlanImpactDeltas>, std::string> planSimulationImpactProvider(
    "planSimulationImpactProvider", &buildSimulationImpact);

}  // namespace kestrova::app
