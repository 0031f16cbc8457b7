/*
 * Keeps one plan's simulation settings, loaded from the store or made from defaults. Both `save`
 * overloads go through `show` to publish and then store, one inside the caller's write unit and
 * one on its own.
 */
#include "app/state/settings/simulation_settings_provider.h"

#include "app/reactive/ref.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/publish_after_write.h"
#include "app/state/core/tavorin_database_provider.h"

namespace kestrova::app {

QCoro::Task<SimulationSettings> SimulationSettingsNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  const std::shared_ptr<SimulationSettingsService> service = ref.watch(simulationSettingsServiceProvider);
  std::optional<SimulationSettings> stored = service->getFor(planId_);
  // The defaults carry the plan's id but are not written here; the store gets a document only
  // through a save.
  co_return stored ? std::move(*stored) : SimulationSettings{.planId = planId_};
}

void SimulationSettingsNotifier::show(UserDataWriteContext* unit, SimulationSettings settings) {
  if (!isLive()) return;
  TavorinDatabase& database = requireInjectedDatabase(ref().read(tavorinDatabaseProvider).get());
  // With a unit, publishing waits for its commit, so settings from a unit that fails are not
  // shown. The settings are moved into the callback because it may run after this method has
  // returned.
  publishAfterUserDataWrite(database, unit, shared_from_this(), ref().liveness(),
                            [settings = std::move(settings)](SimulationSettingsNotifier& self) {
                              self.setState(reactive::AsyncValue<SimulationSettings>::data(settings));
                            });
}

void SimulationSettingsNotifier::save(UserDataWriteContext& unit, const SimulationSettings& settings) {
  // May come before the write, since this only schedules the publication for the commit.
  show(&unit, settings);
  ref().read(simulationSettingsServiceProvider)->repository().upsert(unit, settings);
}

QCoro::Task<> SimulationSettingsNotifier::save(SimulationSettings settings) {
  show(nullptr, settings);
  co_await ref().read(simulationSettingsServiceProvider)->upsert(settings);
}

const reactive::Family<reactive::AsyncNotifierProvider<SimulationSettingsNotifier>, std::string>
    simulationSettingsProvider("simulationSettingsProvider");

}  // namespace kestrova::app
