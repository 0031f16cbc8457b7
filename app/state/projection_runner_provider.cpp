/*
 * Wraps the finance engine in a callable that projects a plan on a worker pool. Each call first
 * awaits the rule pack folder, then passes the plan, the state, the household and the start time
 * to a worker and completes with the finished run. The provider builds the runner with the
 * built-in data folders as the source of that folder.
 */
#include "app/state/projection_runner_provider.h"

#include "app/services/built_in_data_folders.h"
#include "engine/api/finance_engine_api.h"

namespace kestrova::app {

namespace {

// A free coroutine: its frame owns its arguments, whatever becomes of the runner object.
QCoro::Task<PlanProjectionRunPtr> runProjection(RulePackFolderResolver resolveRulePackFolder, workers::WorkerPool* pool,
                                                engine::FinancialPlanPtr plan,
                                                std::shared_ptr<const engine::CurrentFinancialState> state,
                                                HouseholdPtr household, engine::DateTime runStart) {
  std::optional<std::string> rulePackFolder = co_await resolveRulePackFolder();
  // The inputs are immutable and shared; the worker owns everything it makes.
  co_return co_await pool->run([plan, state, household, rulePackFolder = std::move(rulePackFolder),
                                runStart]() -> PlanProjectionRunPtr {
    // A null household becomes an empty optional; otherwise the engine gets a copy of it.
    return std::make_shared<const engine::PlanProjectionRun>(engine::FinanceEngineApi::runPlan(
        *plan, *state, rulePackFolder, household ? std::optional(*household) : std::nullopt,
        {.emitDetailedSnapshots = true, .runStart = runStart}));
  });
}

}  // namespace

ProjectionRunner engineProjectionRunner(RulePackFolderResolver resolveRulePackFolder, workers::WorkerPool& pool) {
  // The pool is held by address, so it must outlive the runner and its running calls. The resolver
  // is copied into each call, which lets the runner be called repeatedly.
  return [resolveRulePackFolder = std::move(resolveRulePackFolder), pool = &pool](
             engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState> state,
             HouseholdPtr household, engine::DateTime runStart) {
    return runProjection(resolveRulePackFolder, pool, std::move(plan), std::move(state), std::move(household),
                         runStart);
  };
}

const reactive::Provider<ProjectionRunner> projectionRunnerProvider(
    "projectionRunnerProvider", [](reactive::Ref& ref) {
      // The captured pointer keeps the folders alive for as long as the runner exists.
      const std::shared_ptr<BuiltInDataFolders> folders = ref.read(builtInDataFoldersProvider);
      return engineProjectionRunner([folders] { return folders->resolveTaxRulePackBaseDirectory(); });
    });

}  // namespace kestrova::app
