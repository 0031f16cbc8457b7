/*
 * Keeps the settings of a plan as one JSON text in a table row and turns that text back into
 * settings on reading. Both reads share one decoding step, so a bad text fails them alike. The two
 * saves meet in the overload that takes a write unit: the awaitable one opens a unit around it,
 * and a caller that already has a unit joins it directly.
 */
#include "app/data/simulation_settings_repository.h"

#include <utility>

#include "app/data/id_generator.h"
#include "app/data/repository_write_units.h"
#include "app/data/row_queries.h"
#include "app/data/row_time_texts.h"
#include "app/store/sql/table_writes.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

using engine::Json;

namespace {

SimulationSettings decode(const SimulationSettingsRow& row) {
  const Json document = engine::parseJsonDocument(row.settingsJson);
  // `[]` and `42` parse without error, so they need a check of their own to fail as a FormatError.
  if (!document.is_object()) throw engine::FormatError("Stored simulation settings must be a JSON object.");
  return SimulationSettings::fromJson(document);
}

}  // namespace

SimulationSettingsRepository::SimulationSettingsRepository(TavorinDatabase* database, Clock clock)
    : database_(requireInjectedDatabase(database)), clock_(std::move(clock)) {}

std::optional<SimulationSettings> SimulationSettingsRepository::getFor(const std::string& planId) const {
  const std::optional<SimulationSettingsRow> row =
      selectFirstRow<SimulationSettingsRow>(database_.connection(), simulationSettingsRowsTable(),
                                            "WHERE \"plan_id\" = ? AND \"deleted_at\" IS NULL", {planId});
  if (!row) return std::nullopt;
  return decode(*row);
}

engine::OrderedMap<std::string, SimulationSettings> SimulationSettingsRepository::loadAll() const {
  engine::OrderedMap<std::string, SimulationSettings> settingsByPlan;
  // One row that cannot be decoded fails the whole load, not just its own plan.
  for (const SimulationSettingsRow& row : selectRows<SimulationSettingsRow>(
           database_.connection(), simulationSettingsRowsTable(), "WHERE \"deleted_at\" IS NULL")) {
    settingsByPlan.insertOrAssign(row.planId, decode(row));
  }
  return settingsByPlan;
}

QCoro::Task<> SimulationSettingsRepository::upsert(SimulationSettings settings) {
  // The lambda borrows `settings` from this coroutine's frame, which holds it by value until the
  // awaited write has ended.
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { upsert(unit, settings); });
}

void SimulationSettingsRepository::upsert(UserDataWriteContext& unit, const SimulationSettings& settings) {
  nestedUnit(unit, [&] {
    const std::string now = timestampText(clock_());
    const std::string settingsJson = settings.toJson().dump();
    // Unlike the reads, no filter on `deleted_at`: without the soft-deleted row, the insert below
    // would give the plan a second one.
    const std::vector<SimulationSettingsRow> rows = selectRows<SimulationSettingsRow>(
        database_.connection(), simulationSettingsRowsTable(), "WHERE \"plan_id\" = ?", {settings.planId});
    if (rows.size() > 1) {
      throw engine::StateError("More than one simulation settings row for plan " + settings.planId + ".");
    }
    if (rows.empty()) {
      sql::insert(database_.connection(), SimulationSettingsRowsCompanion::insert(
                                              IdGenerator::generate(), settings.planId, settingsJson, now, now)
                                              .values());
      return;
    }
    // The row keeps its local id and creation time: one deleted at version 3 comes back active at
    // version 4.
    const RowBookkeeping& stored = rows.front().bookkeeping;
    const SimulationSettingsRowsCompanion content{.bookkeeping = BookkeepingSlots::changedAndUndeleted(stored, now),
                                                  .settingsJson = settingsJson};
    sql::update(database_.connection(), content.values(), stored.localId);
  });
}

void SimulationSettingsRepository::deleteAll(UserDataWriteContext& unit) {
  nestedUnit(unit, [&] { sql::deleteAllRows(database_.connection(), simulationSettingsRowsTable()); });
}

}  // namespace kestrova::app
