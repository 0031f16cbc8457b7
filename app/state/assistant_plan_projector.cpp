/*
 * Supplies a function that runs a financial plan through the engine and returns the projection.
 * The function checks that its holder is still live, then project loads the current financial
 * state and the household, prepares the plan against them and hands the run to a worker thread, so
 * the calling thread is free during the calculation.
 */
#include "app/state/assistant_plan_projector.h"

#include "app/plan/plan_run_preparation.h"
#include "app/plan/projection_run_anchor.h"
#include "app/state/current_financial_state_provider.h"
#include "app/state/global_settings_provider.h"
#include "app/workers/worker_pool.h"
#include "engine/api/finance_engine_api.h"
#include "engine/base/errors.h"

namespace kestrova::app {

AssistantPlanProjector AssistantPlanProjectorHolder::build(reactive::Ref& ref) {
  ref.keepAlive();
  // Captured weakly, so a copy of this function does not keep the holder alive; a call after the
  // holder is gone or no longer live throws.
  return [weakSelf = weak_from_this()](engine::FinancialPlan plan) -> QCoro::Task<engine::PlanProjectionRun> {
    const auto self = weakSelf.lock();
    if (!self || !self->isLive()) throw engine::StateError("The application is closing.");
    co_return co_await self->project(std::move(plan));
  };
}

QCoro::Task<engine::PlanProjectionRun> AssistantPlanProjectorHolder::project(engine::FinancialPlan plan) {
  const auto keepAlive = shared_from_this();
  const CurrentFinancialStatePtr state = co_await ref().readFuture(currentFinancialStateProvider);
  const std::shared_ptr<const engine::UserAccountContext> household =
      (co_await ref().readFuture(globalSettingsProvider)).userContext;
  const engine::FinancialPlanPtr prepared =
      preparePlanForRun(std::make_shared<const engine::FinancialPlan>(std::move(plan)), *state, household.get());
  const engine::DateTime runStart = projectionRunAnchor(*state);
  // The engine finds its own rule packs; the run is copied out of the worker.
  co_return co_await workers::sharedWorkerPool().run([prepared, state, household, runStart] {
    // The worker owns a share of each captured pointer for the whole run. Without a household the
    // context stays empty.
    const std::optional<engine::UserAccountContext> context =
        household ? std::optional<engine::UserAccountContext>(*household) : std::nullopt;
    return engine::FinanceEngineApi::runPlan(*prepared, *state, std::nullopt, context,
                                             {.emitDetailedSnapshots = true, .runStart = runStart});
  });
}

const reactive::NotifierProvider<AssistantPlanProjectorHolder> assistantPlanProjectorProvider(
    "assistantPlanProjectorProvider");

}  // namespace kestrova::app
