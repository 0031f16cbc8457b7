#include "app/state/simulation/simulation_provider.h"

#include "app/plan/plan_canonical_json.h"
#include "app/plan/plan_run_preparation.h"
#include "app/plan/projection_run_anchor.h"
#include "app/services/analytics_service.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/projection/projection_baseline_cache.h"
#include "app/state/projection/run_inputs.h"

namespace kestrova::app {

namespace {

bool isData(const reactive::AsyncValue<PlanReviewState>& value) {
  return !value.isLoading() && !value.hasError();
}

bool draftCalculationChanged(const reactive::AsyncValue<PlanReviewState>& previous,
                             const reactive::AsyncValue<PlanReviewState>& next) {
  if (!isData(previous) || !isData(next)) return false;
  return *financialPlanCalculationSignature(previous.value().draftPlan) !=
         *financialPlanCalculationSignature(next.value().draftPlan);
}

void throwUnlessLive(const reactive::Ref& ref) {
  if (!ref.isLive()) throw engine::StateError(ref.name() + " was rebuilt while its projection ran.");
}

QCoro::Task<PlanProjectionRunPtr> runPlanWith(reactive::Ref& ref, const engine::FinancialPlanPtr& plan,
                                              const RunInputs& inputs) {
  const ProjectionRunner runner = ref.read(projectionRunnerProvider);
  co_return co_await runner(preparePlanForRun(plan, *inputs.state, inputs.household.get()), inputs.state,
                            inputs.household, projectionRunAnchor(*inputs.state));
}

// What rebuilds the baseline: whether the draft has calculation changes, and the saved plan.
struct BaselineTrigger {
  bool dirty = false;
  std::string savedSignature;
  bool operator==(const BaselineTrigger&) const = default;
};

}  // namespace

QCoro::Task<PlanProjectionRunPtr> SimulationNotifier::build(reactive::Ref& ref) {
  ref.listen(planReviewProvider(planId_), [weak = weak_from_this()](const auto& previous, const auto& next) {
    if (!draftCalculationChanged(previous, next)) return;
    if (const auto self = weak.lock(); self && self->isLive()) self->ref().invalidateSelf();
  });
  const PlanReviewState review = co_await ref.readFuture(planReviewProvider(planId_));
  throwUnlessLive(ref);
  const RunInputs inputs = co_await watchRunInputs(ref);
  throwUnlessLive(ref);
  PlanProjectionRunPtr run = co_await runPlanWith(ref, review.draftPlan, inputs);
  throwUnlessLive(ref);
  if (!review.hasCalculationChanges()) {
    ref.notifier(projectionBaselineCacheProvider(planId_))
        ->store({baselineProjectionKey(*inputs.state, review.savedPlan, inputs.household.get()), run});
  }
  ref.read(analyticsServiceProvider)->trackFirstResult(FirstResultKind::projection);
  co_return run;
}

const reactive::Family<reactive::AsyncNotifierProvider<SimulationNotifier>, std::string> simulationProvider(
    "simulationProvider");

const reactive::Family<reactive::FutureProvider<PlanProjectionRunPtr>, std::string> baselineProjectionProvider(
    "baselineProjectionProvider",
    [](reactive::Ref& ref, const std::string& planId) -> QCoro::Task<PlanProjectionRunPtr> {
      ref.keepAlive();
      const BaselineTrigger trigger = co_await ref.selectFuture(planReviewProvider(planId), [](const PlanReviewState&
                                                                                                   review) {
        return BaselineTrigger{review.hasCalculationChanges(), *financialPlanCalculationSignature(review.savedPlan)};
      });
      throwUnlessLive(ref);
      if (!trigger.dirty) co_return PlanProjectionRunPtr();
      const engine::FinancialPlanPtr savedPlan = (co_await ref.readFuture(planReviewProvider(planId))).savedPlan;
      throwUnlessLive(ref);
      const RunInputs inputs = co_await watchRunInputs(ref);
      throwUnlessLive(ref);
      std::string key = baselineProjectionKey(*inputs.state, savedPlan, inputs.household.get());
      const auto cache = ref.notifier(projectionBaselineCacheProvider(planId));
      if (const auto cached = ref.read(projectionBaselineCacheProvider(planId)); cached && cached->key == key) {
        co_return cached->run;
      }
      PlanProjectionRunPtr run = co_await runPlanWith(ref, savedPlan, inputs);
      if (cache->isLive()) cache->store({std::move(key), run});
      co_return run;
    });

}  // namespace kestrova::app
