#pragma once

#include <memory>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/projection/projection_runner_provider.h"

namespace kestrova::app {

// The deterministic projection of a plan's draft. Re-runs when the draft's calculation
// signature, the household or the current financial state change; an edit of the projection
// view, of a Roth conversion's name or of the draft simulation settings re-runs nothing. While
// the draft has no calculation changes its run is also kept as the saved plan's baseline.
class SimulationNotifier : public reactive::AsyncNotifier<PlanProjectionRunPtr>,
                           public std::enable_shared_from_this<SimulationNotifier> {
 public:
  explicit SimulationNotifier(std::string planId) : planId_(std::move(planId)) {}

  QCoro::Task<PlanProjectionRunPtr> build(reactive::Ref& ref) override;

 private:
  std::string planId_;
};

extern const reactive::Family<reactive::AsyncNotifierProvider<SimulationNotifier>, std::string> simulationProvider;

// The saved plan's projection while the draft has calculation changes, else null. Taken from
// the plan's baseline cache when its inputs match, else run and cached. Kept alive.
extern const reactive::Family<reactive::FutureProvider<PlanProjectionRunPtr>, std::string> baselineProjectionProvider;

}  // namespace kestrova::app
