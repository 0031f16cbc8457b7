#include "app/state/projection/projection_runner_provider.h"

#include "app/plan/document_limits.h"
#include "engine/api/finance_engine_api.h"

namespace kestrova::app {

namespace {

// A free coroutine: its frame owns its arguments, whatever becomes of the runner object.
QCoro::Task<PlanProjectionRunPtr> runProjection(DataFolderResolver resolveRulePackFolder, workers::WorkerPool* pool,
                                                engine::FinancialPlanPtr plan,
                                                std::shared_ptr<const engine::CurrentFinancialState> state,
                                                HouseholdPtr household, engine::DateTime runStart) {
  requireProjectable(*plan);
  std::optional<std::string> rulePackFolder = co_await resolveRulePackFolder();
  // The inputs are immutable and shared; the worker owns everything it makes. Named, not a
  // temporary in the co_await: GCC 12 destroys such temporaries twice.
  auto project = [plan, state, household, rulePackFolder = std::move(rulePackFolder), runStart] {
    return std::make_shared<const engine::PlanProjectionRun>(engine::FinanceEngineApi::runPlan(
        *plan, *state, rulePackFolder, household ? std::optional(*household) : std::nullopt,
        {.emitDetailedSnapshots = true, .runStart = runStart}));
  };
  QCoro::Task<PlanProjectionRunPtr> running = pool->run(std::move(project));
  co_return co_await std::move(running);
}

}  // namespace

ProjectionRunner engineProjectionRunner(DataFolderResolver resolveRulePackFolder, workers::WorkerPool& pool) {
  return [resolveRulePackFolder = std::move(resolveRulePackFolder), pool = &pool](
             engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState> state,
             HouseholdPtr household, engine::DateTime runStart) {
    return runProjection(resolveRulePackFolder, pool, std::move(plan), std::move(state), std::move(household),
                         runStart);
  };
}

const reactive::Provider<ProjectionRunner> projectionRunnerProvider("projectionRunnerProvider", [](reactive::Ref& ref) {
  return engineProjectionRunner(ref.read(engineDataFoldersProvider).rulePacks);
});

}  // namespace kestrova::app
