#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/simulation_settings.h"
#include "app/store/plan_tables.h"
#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"

namespace kestrova::app {

// One simulation settings document per plan in `simulation_settings`. The table's index on the
// plan id is not unique, so the one-row-per-plan rule lives here: a save finds the plan's row,
// active or soft-deleted, and rewrites it. Reads see active rows only and never rewrite them.
// Keeps no state between calls.
class SimulationSettingsRepository {
 public:
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database.
  explicit SimulationSettingsRepository(TavorinDatabase* database, Clock clock = engine::DateTime::now);

  // The plan's active settings, or none. A stored text that is not JSON or not an object fails
  // with FormatError, and what SimulationSettings::fromJson throws passes through.
  std::optional<SimulationSettings> getFor(const std::string& planId) const;
  // Every active document by plan id, read as getFor reads one.
  engine::OrderedMap<std::string, SimulationSettings> loadAll() const;

  // Inserts the plan's row, or rewrites it and revives it when soft-deleted. The plan must have a
  // row in `plans`, active or not; otherwise the foreign key fails the write and nothing is kept.
  QCoro::Task<> upsert(SimulationSettings settings);
  void upsert(UserDataWriteContext& unit, const SimulationSettings& settings);

  // Removes every row, active or soft-deleted, for good.
  void deleteAll(UserDataWriteContext& unit);

 private:
  TavorinDatabase& database_;
  Clock clock_;
};

}  // namespace kestrova::app
