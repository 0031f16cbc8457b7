#include "app/state/projection/legacy_value_estimate_provider.h"

#include "app/reactive/ref.h"
#include "app/services/built_in_data_folders.h"

namespace kestrova::app {

namespace {

// A free coroutine: its frame owns its arguments, whatever becomes of the estimator object.
QCoro::Task<engine::LegacyValueEstimate> estimateOnPool(workers::WorkerPool* pool, PlanProjectionRunPtr run,
                                                        std::string rulePackFolder) {
  // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
  auto estimate = [run = std::move(run), rulePackFolder = std::move(rulePackFolder)] {
    return engine::LegacyValueCalculator::estimate(*run, rulePackFolder);
  };
  QCoro::Task<engine::LegacyValueEstimate> estimating = pool->run(std::move(estimate));
  co_return co_await std::move(estimating);
}

QCoro::Task<std::optional<engine::LegacyValueEstimate>> buildLegacyValueEstimate(reactive::Ref& ref,
                                                                                 const ProjectionRunKey& key) {
  const PlanProjectionRunPtr run = key.run;
  if (!run || !run->finalFinancialSnapshot) co_return std::nullopt;
  const LegacyValueEstimator estimator = ref.read(legacyValueEstimatorProvider);
  const std::optional<std::string> folder = co_await ref.watchFuture(taxRulePackBaseDirectoryProvider);
  if (!folder) co_return std::nullopt;
  QCoro::Task<engine::LegacyValueEstimate> estimating = estimator(run, *folder);
  co_return co_await std::move(estimating);
}

}  // namespace

LegacyValueEstimator engineLegacyValueEstimator(workers::WorkerPool& pool) {
  return [pool = &pool](PlanProjectionRunPtr run, std::string rulePackFolder) {
    return estimateOnPool(pool, std::move(run), std::move(rulePackFolder));
  };
}

const reactive::Provider<LegacyValueEstimator> legacyValueEstimatorProvider("legacyValueEstimatorProvider",
                                                                            [](reactive::Ref&) {
                                                                              return engineLegacyValueEstimator();
                                                                            });

const reactive::Family<reactive::FutureProvider<std::optional<engine::LegacyValueEstimate>>, ProjectionRunKey>
    legacyValueEstimateProvider("legacyValueEstimateProvider", &buildLegacyValueEstimate);

}  // namespace kestrova::app
