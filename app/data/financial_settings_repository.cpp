/*
 * Loads and saves one settings object as JSON text in a single table row with a fixed id. Both
 * directions go through findRow, which also returns a soft-deleted row: loading treats such a row
 * as absent, while saving updates it. The awaitable save opens a write unit and hands over to the
 * overload that does the work inside a unit the caller already has.
 */
#include "app/data/financial_settings_repository.h"

#include "app/data/row_queries.h"

#include <string>
#include <utility>

#include "app/data/repository_write_units.h"
#include "app/data/row_time_texts.h"
#include "app/store/sql/table_writes.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

using engine::Json;

namespace {

constexpr const char* settingsRowId = "financial_settings";

// The settings as the row holds them: the appearance is a local preference of this machine.
std::string storedSettingsJson(const GlobalSettings& settings) {
  // The key is removed from the finished document, so a field later added to
  // GlobalSettings::toJson reaches the row without a change here.
  Json document = settings.toJson();
  document.erase("appearance");
  return document.dump();
}

}  // namespace

FinancialSettingsRepository::FinancialSettingsRepository(TavorinDatabase* database, Clock clock)
    : database_(requireInjectedDatabase(database)), clock_(std::move(clock)) {}

GlobalSettings FinancialSettingsRepository::loadSettings() const {
  const std::optional<FinancialSetting> row = findRow();
  // The query does not filter on deletion, so the check is made here, before the text is parsed; a
  // deleted row with broken JSON therefore still loads as the defaults.
  if (!row || row->bookkeeping.deletedAt) return {};
  const Json document = engine::parseJsonDocument(row->settingsJson);
  if (!document.is_object()) return {};
  return GlobalSettings::fromJson(document);
}

QCoro::Task<> FinancialSettingsRepository::saveSettings(GlobalSettings settings) {
  // The settings were taken by value and live in the coroutine's frame, so the lambda may refer to
  // them until the awaited write has finished.
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { saveSettings(unit, settings); });
}

void FinancialSettingsRepository::saveSettings(UserDataWriteContext& unit, const GlobalSettings& settings) {
  nestedUnit(unit, [&] {
    const std::string now = timestampText(clock_());
    const std::string settingsJson = storedSettingsJson(settings);
    // Looked up inside the unit, so the choice between insert and update belongs to the same unit
    // as the write.
    const std::optional<FinancialSetting> row = findRow();
    if (!row) {
      sql::insert(database_.connection(), FinancialSettingsCompanion::insert(settingsJson, now, now).values());
      return;
    }
    const FinancialSettingsCompanion content{
        .bookkeeping = BookkeepingSlots::changedAndUndeleted(row->bookkeeping, now), .settingsJson = settingsJson};
    sql::update(database_.connection(), content.values(), row->bookkeeping.localId);
  });
}

std::optional<FinancialSetting> FinancialSettingsRepository::findRow() const {
  return selectFirstRow<FinancialSetting>(database_.connection(), financialSettingsTable(), "WHERE \"local_id\" = ?",
                                          {std::string(settingsRowId)});
}

}  // namespace kestrova::app
