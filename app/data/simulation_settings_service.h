#pragma once

#include <optional>
#include <string>

#include "app/data/simulation_settings_repository.h"

namespace kestrova::app {

// Each plan's simulation settings, as the state containers reach them.
class SimulationSettingsService {
 public:
  explicit SimulationSettingsService(TavorinDatabase* database) : repository_(database) {}

  std::optional<SimulationSettings> getFor(const std::string& planId) const { return repository_.getFor(planId); }
  // A unit of its own, awaited by the caller; the service must outlive it.
  QCoro::Task<> upsert(SimulationSettings settings) { return repository_.upsert(std::move(settings)); }
  engine::OrderedMap<std::string, SimulationSettings> loadAll() const { return repository_.loadAll(); }

  // For writes that join a caller's write unit.
  SimulationSettingsRepository& repository() { return repository_; }

 private:
  SimulationSettingsRepository repository_;
};

}  // namespace kestrova::app
