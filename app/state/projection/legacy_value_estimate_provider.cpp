/*
 * Produces the legacy estimate of a whole projection run. The build function first rules out runs
 * that cannot be estimated, then binds the run to the estimator and lets estimateWithRulePacks
 * supply the folder. The run passes by shared pointer from the key to the worker's job, so it is
 * not copied on the way.
 */
#include "app/state/projection/legacy_value_estimate_provider.h"

#include "app/reactive/ref.h"
#include "app/state/projection/legacy_estimate_with_rule_packs.h"

namespace kestrova::app {

namespace {

QCoro::Task<std::optional<engine::LegacyValueEstimate>> buildLegacyValueEstimate(reactive::Ref& ref,
                                                                                 const ProjectionRunKey& key) {
  // The copied pointer keeps the run alive across the waits below, as key is only a reference.
  const PlanProjectionRunPtr run = key.run;
  // Returns ahead of estimateWithRulePacks, so for such a run neither the folder nor the estimator
  // is touched.
  if (!run || !run->finalFinancialSnapshot) co_return std::nullopt;
  LegacyEstimateInFolder estimate = [estimator = ref.read(legacyValueEstimatorProvider), run](std::string folder) {
    return estimator(run, std::move(folder));
  };
  QCoro::Task<std::optional<engine::LegacyValueEstimate>> estimating = estimateWithRulePacks(ref, std::move(estimate));
  co_return co_await std::move(estimating);
}

}  // namespace

LegacyValueEstimator engineLegacyValueEstimator(workers::WorkerPool& pool) {
  // The pool's task owns the work, whatever becomes of the estimator object.
  return [pool = &pool](PlanProjectionRunPtr run, std::string rulePackFolder) {
    // The job shares ownership of the run, so the dereference on the worker stays valid even if
    // the caller has dropped its pointer by then.
    return pool->run([run = std::move(run), rulePackFolder = std::move(rulePackFolder)] {
      return engine::LegacyValueCalculator::estimate(*run, rulePackFolder);
    });
  };
}

const reactive::Provider<LegacyValueEstimator> legacyValueEstimatorProvider("legacyValueEstimatorProvider",
                                                                            [](reactive::Ref&) {
                                                                              return engineLegacyValueEstimator();
                                                                            });

const reactive::Family<reactive::FutureProvider<std::optional<engine::LegacyValueEstimate>>, ProjectionRunKey>
    legacyValueEstimateProvider("legacyValueEstimateProvider", &buildLegacyValueEstimate);

}  // namespace kestrova::app
