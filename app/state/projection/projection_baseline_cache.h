#pragma once

#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/projection/projection_runner_provider.h"

namespace kestrova::app {

// The saved plan's projection for the inputs named by `key` (baselineProjectionKey).
struct BaselineProjectionEntry {
  std::string key;
  PlanProjectionRunPtr run;
};

// One plan's last saved-plan projection, filled by the draft's own run while the draft has no
// calculation changes, so that the first such change needs no second run. Never emptied.
class ProjectionBaselineCache : public reactive::Notifier<std::optional<BaselineProjectionEntry>> {
 public:
  explicit ProjectionBaselineCache(const std::string&) {}

  std::optional<BaselineProjectionEntry> build(reactive::Ref& ref) override;
  void store(BaselineProjectionEntry entry) { setState(std::move(entry)); }
};

extern const reactive::Family<reactive::NotifierProvider<ProjectionBaselineCache>, std::string>
    projectionBaselineCacheProvider;

// "signature|state JSON|household JSON or null|YYYY-MM-DD of the run anchor".
std::string baselineProjectionKey(const engine::CurrentFinancialState& state, const engine::FinancialPlanPtr& plan,
                                  const engine::UserAccountContext* household);

}  // namespace kestrova::app
