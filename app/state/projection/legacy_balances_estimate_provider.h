#pragma once

#include <fmt/format.h>

#include <qcoro/qcorotask.h>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/reactive/providers.h"
#include "app/workers/worker_pool.h"
#include "engine/api/legacy_value_calculator.h"

namespace kestrova::app {

// The end-of-run balances a legacy value is estimated from, when the run itself is not at hand
// (a simulation's single run keeps its snapshots as documents only).
struct LegacyBalances {
  int64_t taxYear = 0;
  // Nominal.
  double finalNetWorth = 0;
  double taxDeferredBalance = 0;

  auto operator<=>(const LegacyBalances&) const = default;
};

// (balances, rule-pack folder) to the estimate, off the main thread; the tax rules' errors fail the task.
using LegacyBalancesEstimator =
    std::function<QCoro::Task<engine::LegacyValueEstimate>(LegacyBalances balances, std::string rulePackFolder)>;

LegacyBalancesEstimator engineLegacyBalancesEstimator(workers::WorkerPool& pool = workers::sharedWorkerPool());

extern const reactive::Provider<LegacyBalancesEstimator> legacyBalancesEstimatorProvider;

// The legacy estimate of the balances: none while no rule-pack folder is found; loading while
// the folder loads and while the estimate is worked out.
extern const reactive::Family<reactive::FutureProvider<std::optional<engine::LegacyValueEstimate>>, LegacyBalances>
    legacyBalancesEstimateProvider;

}  // namespace kestrova::app

template <>
struct fmt::formatter<kestrova::app::LegacyBalances> : fmt::formatter<std::string_view> {
  template <typename Context>
  auto format(const kestrova::app::LegacyBalances& key, Context& context) const {
    return fmt::formatter<std::string_view>::format(
        fmt::format("{} {} {}", key.taxYear, key.finalNetWorth, key.taxDeferredBalance), context);
  }
};
