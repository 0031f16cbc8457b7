/*
 * Gives callers a function that projects one plan against the application's current data. The
 * function holds the holder only weakly and throws StateError once the holder is gone or disposed,
 * so keeping a copy of it does not keep the holder alive. In project, the run inputs are awaited
 * first, because both the preparation of the plan and the anchor need the state they carry.
 */
#include "app/state/bridge/assistant_plan_projector.h"

#include "app/plan/plan_run_preparation.h"
#include "app/plan/projection_run_anchor.h"
#include "app/state/projection/projection_runner_provider.h"
#include "app/state/projection/run_inputs.h"
#include "engine/base/errors.h"

namespace kestrova::app {

AssistantPlanProjector AssistantPlanProjectorHolder::build(reactive::Ref& ref) {
  ref.keepAlive();
  return [weakSelf = weak_from_this()](engine::FinancialPlan plan) -> QCoro::Task<engine::PlanProjectionRun> {
    const auto self = weakSelf.lock();
    if (!self || !self->isLive()) throw engine::StateError("The application is closing.");
    QCoro::Task<engine::PlanProjectionRun> projecting = self->project(std::move(plan));
    co_return co_await std::move(projecting);
  };
}

QCoro::Task<engine::PlanProjectionRun> AssistantPlanProjectorHolder::project(engine::FinancialPlan plan) {
  // Keeps this object alive across the awaits below, because the caller may drop its own reference
  // while the task is suspended.
  const auto keepAlive = shared_from_this();
  const RunInputs inputs = co_await readRunInputs(ref());
  const ProjectionRunner runner = ref().read(projectionRunnerProvider);
  const engine::FinancialPlanPtr prepared = preparePlanForRun(
      std::make_shared<const engine::FinancialPlan>(std::move(plan)), *inputs.state, inputs.household.get());
  QCoro::Task<PlanProjectionRunPtr> running =
      runner(prepared, inputs.state, inputs.household, projectionRunAnchor(*inputs.state));
  const PlanProjectionRunPtr run = co_await std::move(running);
  // Returns a copy of the run, so the caller owns its result apart from the shared one.
  co_return *run;
}

const reactive::NotifierProvider<AssistantPlanProjectorHolder> assistantPlanProjectorProvider(
    "assistantPlanProjectorProvider");

}  // namespace kestrova::app
