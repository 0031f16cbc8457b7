#include "app/state/projection/legacy_balances_estimate_provider.h"

#include "app/reactive/ref.h"
#include "app/services/built_in_data_folders.h"

namespace kestrova::app {

namespace {

// A free coroutine: its frame owns its arguments, whatever becomes of the estimator object.
QCoro::Task<engine::LegacyValueEstimate> estimateBalancesOnPool(workers::WorkerPool* pool, LegacyBalances balances,
                                                                std::string rulePackFolder) {
  auto estimate = [balances, rulePackFolder = std::move(rulePackFolder)] {
    return engine::LegacyValueCalculator::estimateFromBalances(rulePackFolder, balances.taxYear, balances.finalNetWorth,
                                                               balances.taxDeferredBalance);
  };
  QCoro::Task<engine::LegacyValueEstimate> estimating = pool->run(std::move(estimate));
  co_return co_await std::move(estimating);
}

QCoro::Task<std::optional<engine::LegacyValueEstimate>> buildLegacyBalancesEstimate(reactive::Ref& ref,
                                                                                    const LegacyBalances& balances) {
  const LegacyBalances key = balances;
  const LegacyBalancesEstimator estimator = ref.read(legacyBalancesEstimatorProvider);
  const std::optional<std::string> folder = co_await ref.watchFuture(taxRulePackBaseDirectoryProvider);
  if (!folder) co_return std::nullopt;
  QCoro::Task<engine::LegacyValueEstimate> estimating = estimator(key, *folder);
  co_return co_await std::move(estimating);
}

}  // namespace

LegacyBalancesEstimator engineLegacyBalancesEstimator(workers::WorkerPool& pool) {
  return [pool = &pool](LegacyBalances balances, std::string rulePackFolder) {
    return estimateBalancesOnPool(pool, balances, std::move(rulePackFolder));
  };
}

const reactive::Provider<LegacyBalancesEstimator> legacyBalancesEstimatorProvider(
    "legacyBalancesEstimatorProvider", [](reactive::Ref&) { return engineLegacyBalancesEstimator(); });

const reactive::Family<reactive::FutureProvider<std::optional<engine::LegacyValueEstimate>>, LegacyBalances>
    legacyBalancesEstimateProvider("legacyBalancesEstimateProvider", &buildLegacyBalancesEstimate);

}  // namespace kestrova::app
