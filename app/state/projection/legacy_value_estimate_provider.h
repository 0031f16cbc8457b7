#pragma once

#include <fmt/format.h>

#include <qcoro/qcorotask.h>
#include <compare>
#include <functional>
#include <optional>
#include <string>

#include "app/reactive/providers.h"
#include "app/state/projection/projection_runner_provider.h"
#include "app/workers/worker_pool.h"
#include "engine/api/legacy_value_calculator.h"

namespace kestrova::app {

// Works out what heirs would keep of a run, off the main thread: (run, rule-pack folder) to the
// estimate. The tax rules' errors fail the task.
using LegacyValueEstimator =
    std::function<QCoro::Task<engine::LegacyValueEstimate>(PlanProjectionRunPtr run, std::string rulePackFolder)>;

// The engine's estimate on a one-shot worker of `pool`: the run is shared read-only, the
// estimate copied out.
LegacyValueEstimator engineLegacyValueEstimator(workers::WorkerPool& pool = workers::sharedWorkerPool());

// The one way the application estimates a legacy value; holds no state.
extern const reactive::Provider<LegacyValueEstimator> legacyValueEstimatorProvider;

// A run named by identity, as the key of a family: the same run object is the same member.
struct ProjectionRunKey {
  PlanProjectionRunPtr run;

  auto operator<=>(const ProjectionRunKey&) const = default;
};

// The legacy estimate of one run: none for a run without a final snapshot or while no rule-pack
// folder is found; loading while the folder loads and while the estimate is worked out. A new
// folder estimates again, and an estimate it supersedes never publishes.
extern const reactive::Family<reactive::FutureProvider<std::optional<engine::LegacyValueEstimate>>, ProjectionRunKey>
    legacyValueEstimateProvider;

}  // namespace kestrova::app

// Names a member of the estimate family by the run's address.
template <>
struct fmt::formatter<kestrova::app::ProjectionRunKey> : fmt::formatter<std::string_view> {
  template <typename Context>
  auto format(const kestrova::app::ProjectionRunKey& key, Context& context) const {
    return fmt::formatter<std::string_view>::format(fmt::format("run {}", fmt::ptr(key.run.get())), context);
  }
};
