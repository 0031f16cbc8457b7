#pragma once

#include <memory>
#include <string>

#include "app/data/simulation_settings.h"
#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {

// One plan's simulation settings: the stored document, or the defaults for the plan until the
// first save. Lives until the process ends or the family is invalidated.
class SimulationSettingsNotifier : public reactive::AsyncNotifier<SimulationSettings>,
                                   public std::enable_shared_from_this<SimulationSettingsNotifier> {
 public:
  explicit SimulationSettingsNotifier(std::string planId) : planId_(std::move(planId)) {}

  QCoro::Task<SimulationSettings> build(reactive::Ref& ref) override;

  // Publishes the settings (after the unit commits) and stores them; a failed store reaches the
  // caller and the publication stays. The settings' own plan id is not checked.
  QCoro::Task<> save(SimulationSettings settings);
  void save(UserDataWriteContext& unit, const SimulationSettings& settings);

  // Publishes in step with the caller's unit (none: at once) without storing.
  void show(UserDataWriteContext* unit, SimulationSettings settings);

 private:
  std::string planId_;
};

extern const reactive::Family<reactive::AsyncNotifierProvider<SimulationSettingsNotifier>, std::string>
    simulationSettingsProvider;

}  // namespace kestrova::app
