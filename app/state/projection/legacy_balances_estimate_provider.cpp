/*
 * Turns a set of end-of-run balances into an asynchronous legacy estimate. The family's build
 * function binds the balances to the current estimator and hands the result to
 * estimateWithRulePacks, which supplies the folder or ends with no estimate. The default estimator
 * runs the engine's calculator as a job on a worker pool, and tests can replace it through its
 * provider.
 */
#include "app/state/projection/legacy_balances_estimate_provider.h"

#include "app/reactive/ref.h"
#include "app/state/projection/legacy_estimate_with_rule_packs.h"

namespace kestrova::app {

namespace {

QCoro::Task<std::optional<engine::LegacyValueEstimate>> buildLegacyBalancesEstimate(reactive::Ref& ref,
                                                                                    const LegacyBalances& balances) {
  // The lambda holds its own copies of the estimator and the balances, because it is called only
  // after the wait for the folder.
  LegacyEstimateInFolder estimate = [estimator = ref.read(legacyBalancesEstimatorProvider),
                                     balances](std::string folder) { return estimator(balances, std::move(folder)); };
  QCoro::Task<std::optional<engine::LegacyValueEstimate>> estimating = estimateWithRulePacks(ref, std::move(estimate));
  co_return co_await std::move(estimating);
}

}  // namespace

LegacyBalancesEstimator engineLegacyBalancesEstimator(workers::WorkerPool& pool) {
  // The pool's task owns the work, whatever becomes of the estimator object.
  return [pool = &pool](LegacyBalances balances, std::string rulePackFolder) {
    // Balances and folder travel inside the job, so it refers to nothing of the caller's. The pool
    // is kept as a bare pointer and must outlive the calls made through the estimator.
    return pool->run([balances, rulePackFolder = std::move(rulePackFolder)] {
      return engine::LegacyValueCalculator::estimateFromBalances(rulePackFolder, balances.taxYear,
                                                                 balances.finalNetWorth, balances.taxDeferredBalance);
    });
  };
}

const reactive::Provider<LegacyBalancesEstimator> legacyBalancesEstimatorProvider(
    "legacyBalancesEstimatorProvider", [](reactive::Ref&) { return engineLegacyBalancesEstimator(); });

const reactive::Family<reactive::FutureProvider<std::optional<engine::LegacyValueEstimate>>, LegacyBalances>
    legacyBalancesEstimateProvider("legacyBalancesEstimateProvider", &buildLegacyBalancesEstimate);

}  // namespace kestrova::app
