/*
 * Stores a financial state as the history snapshot of its calendar day and rebuilds states from
 * the items of a snapshot. A save runs as one unit: the history writes the snapshot first, then
 * the pointer row takes over that snapshot's id and day. Reading goes the other way, from the
 * pointer row or from a given day to a snapshot id, and both routes end in stateOfSnapshot. The
 * list of known accounts bypasses snapshots and reads the entity table directly.
 */
#include "app/data/current_financial_state_repository.h"

#include <utility>

#include "app/data/entity_metadata.h"
#include "app/data/financial_entity_kinds.h"
#include "app/data/financial_state_items.h"
#include "app/data/repository_write_units.h"
#include "app/data/row_queries.h"
#include "app/data/row_time_texts.h"
#include "app/data/row_upsert.h"
#include "app/store/plan_tables.h"
#include "engine/base/errors.h"

namespace kestrova::app {

using engine::CurrentFinancialState;
using engine::Json;

// Members initialise in declaration order, so history_ copies the clock before clock_ moves it out
// of the parameter. Declaring clock_ first would hand history_ a moved-from clock.
CurrentFinancialStateRepository::CurrentFinancialStateRepository(TavorinDatabase* database, Clock clock)
    : database_(requireInjectedDatabase(database)), history_(&database_, clock), clock_(std::move(clock)) {}

CurrentFinancialState CurrentFinancialStateRepository::load() const {
  const std::optional<CurrentFinancialStateRow> current =
      selectFirstRow<CurrentFinancialStateRow>(database_.connection(), currentFinancialStatesTable(), "");
  // The fallback is built per call and not stored, so two loads before the first save can carry
  // different dates.
  if (!current) return CurrentFinancialState::empty(clock_().toUtc());
  return stateOfSnapshot(current->snapshotId, current->currentDay);
}

std::optional<CurrentFinancialState> CurrentFinancialStateRepository::loadAsOfDay(const std::string& day) const {
  const std::optional<FinancialSnapshotRow> snapshot = history_.getSnapshotForDay(day);
  // A day without a snapshot gives nullopt, not an empty state, so callers can tell the two apart.
  if (!snapshot) return std::nullopt;
  return stateOfSnapshot(snapshot->bookkeeping.localId, day);
}

std::optional<FinancialSnapshotRow> CurrentFinancialStateRepository::getSnapshotForDay(const std::string& day) const {
  return history_.getSnapshotForDay(day);
}

QCoro::Task<FinancialSnapshotRow> CurrentFinancialStateRepository::recordSnapshot(CurrentFinancialState state) {
  // The lambda refers to the by-value parameter, which lives in the coroutine frame until the
  // awaited write ends.
  co_return co_await database_.writeUserData([&](UserDataWriteContext& unit) { return recordSnapshot(unit, state); });
}

FinancialSnapshotRow CurrentFinancialStateRepository::recordSnapshot(UserDataWriteContext& unit,
                                                                     const CurrentFinancialState& state) {
  // The items are built before writeSnapshot is entered, so an entity that cannot be converted
  // throws ahead of the snapshot write.
  return history_.writeSnapshot(unit, snapshotItemInputs(state), calendarDayText(state.currentDate));
}

QCoro::Task<> CurrentFinancialStateRepository::save(CurrentFinancialState state) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { save(unit, state); });
}

void CurrentFinancialStateRepository::save(UserDataWriteContext& unit, const CurrentFinancialState& state) {
  nestedUnit(unit, [&] {
    const FinancialSnapshotRow snapshot = recordSnapshot(unit, state);
    const std::string now = timestampText(clock_());
    // The row is overwritten whole, its creation time included, so both times are those of the
    // latest save.
    insertOrOverwrite(
        database_.connection(),
        CurrentFinancialStatesCompanion::insert(snapshot.bookkeeping.localId, snapshot.snapshotDay, now, now).values());
  });
}

std::vector<engine::InvestmentAccountPtr> CurrentFinancialStateRepository::loadKnownAccounts() const {
  const std::vector<FinancialEntity> entities =
      selectRows<FinancialEntity>(database_.connection(), financialEntitiesTable(),
                                  "WHERE deleted_at IS NULL AND entity_kind IN (?, ?) ORDER BY rowid",
                                  {std::string(cashAccountEntityKind), std::string(investmentAccountEntityKind)});
  const engine::DateTime now = clock_().toUtc();
  std::vector<engine::InvestmentAccountPtr> accounts;
  for (const FinancialEntity& entity : entities) {
    const char* listKey = entity.entityKind == cashAccountEntityKind ? "cashAccounts" : "investmentAccounts";
    // The list names what the app knew of; an entity it cannot read names nothing.
    try {
      // Wrapping one entity as a state with a single account lets the state's own reader parse it.
      // One state per entity means that an unreadable row drops just itself.
      Json json = Json::object();
      json[listKey] = Json::array();
      json[listKey].push_back(parseEntityMetadata(entity.metadataJson));
      const CurrentFinancialState state = CurrentFinancialState::fromJson(json, now);
      accounts.insert(accounts.end(), state.cashAccounts.begin(), state.cashAccounts.end());
      accounts.insert(accounts.end(), state.investmentAccounts.begin(), state.investmentAccounts.end());
    } catch (const engine::KestrovaError&) {
    }
  }
  return accounts;
}

CurrentFinancialState CurrentFinancialStateRepository::stateOfSnapshot(const std::string& snapshotId,
                                                                       const std::string& day) const {
  // Both the stored items and the day text are parsed here, and errors from either reach the
  // caller of the load.
  return stateFromSnapshotItems(history_.activeItems(snapshotId), parseDayText(day));
}

}  // namespace kestrova::app
