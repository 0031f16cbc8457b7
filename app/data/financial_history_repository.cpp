/*
 * Records net worth day by day in SQLite and copies the whole recorded history out and back in. A
 * recording reads the clock once, then writes the day's snapshot row, the entities, the items and
 * the totals in that order, because each step builds on rows the earlier ones stored. The steps
 * hand each other only the snapshot id and that one timestamp; everything else is read back
 * through the shared connection. Restoring bypasses these steps and inserts rows column by column.
 * Each public write has a form that opens its own write unit and one that nests in the caller's.
 */
#include "app/data/financial_history_repository.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "app/data/id_generator.h"
#include "app/data/repository_write_units.h"
#include "app/data/row_queries.h"
#include "app/data/row_time_texts.h"
#include "app/data/row_upsert.h"
#include "app/data/snapshot_totals.h"
#include "app/store/plan_tables.h"
#include "app/store/row_sync_states.h"
#include "app/store/sql/table_writes.h"

namespace kestrova::app {

namespace {

// Stamped on insertion and on each rewrite, so recording again over a restored snapshot replaces
// whatever source that row carried.
constexpr const char* manualSource = "manual";

// A companion that writes every column of a row as it is.
sql::Companion wholeRow(const sql::RowValues& row) {
  // Every column gets a slot, nulls included, so the insert leaves nothing to a column default: a
  // stored version 7 or a deletion mark comes back as it was.
  sql::Companion companion{row.table, {}, std::nullopt};
  for (const sql::SqlValue& value : row.values) companion.columnSlots.emplace_back(value);
  return companion;
}

}  // namespace

// The database is borrowed, not owned, and must outlive the repository; a null pointer is refused
// here, before the reference member is bound.
FinancialHistoryRepository::FinancialHistoryRepository(TavorinDatabase* database, Clock clock)
    : database_(requireInjectedDatabase(database)), clock_(std::move(clock)) {}

// Soft-deleted rows are filtered out, so a day whose snapshot was deleted reads as empty and
// upsertSnapshot gives it a new row.
std::optional<FinancialSnapshotRow> FinancialHistoryRepository::getSnapshotForDay(const std::string& day) const {
  return selectFirstRow<FinancialSnapshotRow>(database_.connection(), financialSnapshotsTable(),
                                              "WHERE snapshot_day = ? AND deleted_at IS NULL", {day});
}

QCoro::Task<FinancialSnapshotRow> FinancialHistoryRepository::writeSnapshot(
    std::vector<FinancialSnapshotItemInput> inputs, std::string day) {
  // The arguments were taken by value and so live in the coroutine frame; the lambda refers to
  // them until the awaited unit has finished.
  co_return co_await database_.writeUserData(
      [&](UserDataWriteContext& unit) { return writeSnapshot(unit, inputs, day); });
}

FinancialSnapshotRow FinancialHistoryRepository::writeSnapshot(UserDataWriteContext& unit,
                                                               const std::vector<FinancialSnapshotItemInput>& inputs,
                                                               const std::string& day) {
  return nestedUnit(unit, [&] {
    // Read once, so that the snapshot, its entities and its items all carry the same time even if
    // the clock moves on during the recording.
    const std::string now = timestampText(clock_());
    const std::string snapshotId = upsertSnapshot(day, now);
    // Entities go in before the items, because an item row refers to its entity by id and a
    // dangling reference is rejected.
    upsertEntities(inputs, now);
    replaceItems(snapshotId, inputs, now);
    // Must follow replaceItems, since the totals come from the stored active items and not from
    // `inputs`. If this throws, entities and items are already written, and the surrounding unit
    // has to undo them.
    recomputeTotals(snapshotId, now);
    // Read again so that the caller gets the recomputed totals. The row was written earlier in
    // this same unit, which is why the result is dereferenced without a check.
    return *findSnapshot(snapshotId);
  });
}

// Ordering by rowid gives insertion order, which still holds for items rewritten in place, since
// an update keeps their row.
std::vector<FinancialSnapshotItem> FinancialHistoryRepository::activeItems(const std::string& snapshotId) const {
  return selectRows<FinancialSnapshotItem>(database_.connection(), financialSnapshotItemsTable(),
                                           "WHERE snapshot_id = ? AND deleted_at IS NULL ORDER BY rowid", {snapshotId});
}

std::vector<NetWorthHistoryPoint> FinancialHistoryRepository::loadNetWorthHistory() const {
  std::vector<NetWorthHistoryPoint> points;
  // The days are compared as text, which matches calendar order as long as callers pass them as
  // year-month-day with leading zeros, such as 2024-12-31 before 2025-01-15.
  for (const FinancialSnapshotRow& snapshot : selectRows<FinancialSnapshotRow>(
           database_.connection(), financialSnapshotsTable(), "WHERE deleted_at IS NULL ORDER BY snapshot_day ASC")) {
    points.push_back({snapshot.snapshotDay, snapshot.netWorth});
  }
  return points;
}

// Entities written by one recording share their creation time, so rowid settles their order.
// Restoring inserts them in this order, which keeps such ties stable across a backup.
std::vector<BackedUpFinancialEntityRecord> FinancialHistoryRepository::loadBackedUpEntities() const {
  return selectRows<FinancialEntity>(database_.connection(), financialEntitiesTable(),
                                     "ORDER BY created_at ASC, rowid ASC");
}

std::vector<BackedUpFinancialSnapshotRecord> FinancialHistoryRepository::loadBackedUpSnapshotRecords() const {
  std::vector<BackedUpFinancialSnapshotRecord> records;
  for (FinancialSnapshotRow& snapshot : selectRows<FinancialSnapshotRow>(
           database_.connection(), financialSnapshotsTable(), "ORDER BY snapshot_day ASC, rowid ASC")) {
    // Has no filter on deletion marks, unlike activeItems, so removed items reach the backup too.
    // It runs before the push below moves `snapshot` away, because it needs that row's id.
    std::vector<FinancialSnapshotItem> items = selectRows<FinancialSnapshotItem>(
        database_.connection(), financialSnapshotItemsTable(),
        "WHERE snapshot_id = ? ORDER BY created_at ASC, rowid ASC", {snapshot.bookkeeping.localId});
    records.push_back({std::move(snapshot), std::move(items)});
  }
  return records;
}

QCoro::Task<> FinancialHistoryRepository::replaceAllBackedUpHistory(
    std::vector<BackedUpFinancialEntityRecord> entities, std::vector<BackedUpFinancialSnapshotRecord> snapshots) {
  co_await database_.writeUserData(
      [&](UserDataWriteContext& unit) { replaceAllBackedUpHistory(unit, entities, snapshots); });
}

void FinancialHistoryRepository::replaceAllBackedUpHistory(
    UserDataWriteContext& unit, const std::vector<BackedUpFinancialEntityRecord>& entities,
    const std::vector<BackedUpFinancialSnapshotRecord>& snapshots) {
  nestedUnit(unit, [&] {
    sql::Connection& connection = database_.connection();
    // Referring rows go before the rows they refer to.
    for (const sql::TableDefinition* table : {&currentFinancialStatesTable(), &financialSnapshotItemsTable(),
                                              &financialSnapshotsTable(), &financialEntitiesTable()}) {
      sql::deleteAllRows(connection, *table);
    }
    // Insertion runs opposite to the deletion above: entities, then each snapshot, then its items,
    // so that a row finds what it refers to already in place.
    for (const BackedUpFinancialEntityRecord& entity : entities) sql::insert(connection, wholeRow(entity.values()));
    for (const BackedUpFinancialSnapshotRecord& record : snapshots) {
      // The totals are taken from the record as they stand; recomputeTotals is not called on this
      // path.
      sql::insert(connection, wholeRow(record.snapshot.values()));
      for (const BackedUpFinancialSnapshotItemRecord& item : record.items) {
        sql::insert(connection, wholeRow(item.values()));
      }
    }
  });
}

// Looks up by id alone, so unlike getSnapshotForDay it would also return a soft-deleted row.
std::optional<FinancialSnapshotRow> FinancialHistoryRepository::findSnapshot(const std::string& snapshotId) const {
  return selectFirstRow<FinancialSnapshotRow>(database_.connection(), financialSnapshotsTable(), "WHERE local_id = ?",
                                              {snapshotId});
}

std::string FinancialHistoryRepository::upsertSnapshot(const std::string& day, const std::string& now) {
  const std::optional<FinancialSnapshotRow> existing = getSnapshotForDay(day);
  if (!existing) {
    // No totals are given here; the row is incomplete until recomputeTotals fills them in later in
    // the same unit.
    const FinancialSnapshotsCompanion snapshot =
        FinancialSnapshotsCompanion::insert(IdGenerator::generate(), day, manualSource, now, now, dirtySyncState, 1);
    sql::insert(database_.connection(), snapshot.values());
    return snapshot.bookkeeping.localId.value();
  }
  // The row keeps its id and creation time while its version rises by one, so items already stored
  // under the snapshot stay attached to it.
  const FinancialSnapshotsCompanion rewrite{.bookkeeping = BookkeepingSlots::changed(existing->bookkeeping, now),
                                            .source = manualSource,
                                            .note = std::nullopt};
  sql::update(database_.connection(), rewrite.values(), existing->bookkeeping.localId);
  return existing->bookkeeping.localId;
}

void FinancialHistoryRepository::upsertEntities(const std::vector<FinancialSnapshotItemInput>& inputs,
                                                const std::string& now) {
  sql::Connection& connection = database_.connection();
  for (const FinancialSnapshotItemInput& input : inputs) {
    // Every write makes the entity new again (both times now, version 1) but keeps its owners
    // and deletion mark.
    insertOrOverwrite(connection,
                      FinancialEntitiesCompanion::insert(input.entityId, input.entityKind, input.name, input.type,
                                                         input.metadataJson, now, now, dirtySyncState, 1)
                          .values());
  }
}

void FinancialHistoryRepository::replaceItems(const std::string& snapshotId,
                                              const std::vector<FinancialSnapshotItemInput>& inputs,
                                              const std::string& now) {
  sql::Connection& connection = database_.connection();
  // Read once, before any write, and not refreshed. Two inputs of an entity missing from this list
  // therefore both insert and the second breaks the unique index, while two inputs of a listed
  // entity both rewrite the same row.
  const std::vector<FinancialSnapshotItem> stored = activeItems(snapshotId);
  std::unordered_set<std::string> inputEntityIds;
  for (const FinancialSnapshotItemInput& input : inputs) inputEntityIds.insert(input.entityId);

  for (const FinancialSnapshotItem& item : stored) {
    if (inputEntityIds.contains(item.entityId)) continue;
    // Only the bookkeeping changes; the item keeps the value and name it last had. As activeItems
    // skips it from now on, an entity that returns later gets a new item row.
    const FinancialSnapshotItemsCompanion deletion{.bookkeeping = BookkeepingSlots::softDeleted(item.bookkeeping, now)};
    sql::update(connection, deletion.values(), item.bookkeeping.localId);
  }

  for (const FinancialSnapshotItemInput& input : inputs) {
    const auto item = std::find_if(stored.begin(), stored.end(), [&](const FinancialSnapshotItem& candidate) {
      return candidate.entityId == input.entityId;
    });
    if (item == stored.end()) {
      sql::insert(connection, FinancialSnapshotItemsCompanion::insert({.localId = IdGenerator::generate(),
                                                                       .snapshotId = snapshotId,
                                                                       .entityId = input.entityId,
                                                                       .entityKind = input.entityKind,
                                                                       .nameAtSnapshot = input.name,
                                                                       .typeAtSnapshot = input.type,
                                                                       .value = input.value,
                                                                       .metadataJson = input.metadataJson,
                                                                       .createdAt = now,
                                                                       .updatedAt = now,
                                                                       .syncState = dirtySyncState,
                                                                       .version = 1})
                                  .values());
      continue;
    }
    // Counts up from the bookkeeping read at the start, so a second input of the same entity
    // writes the same version again: 1 becomes 2 both times, and the later value stays.
    const FinancialSnapshotItemsCompanion rewrite{.bookkeeping = BookkeepingSlots::changed(item->bookkeeping, now),
                                                  .entityKind = input.entityKind,
                                                  .nameAtSnapshot = input.name,
                                                  .typeAtSnapshot = input.type,
                                                  .value = input.value,
                                                  .metadataJson = input.metadataJson};
    sql::update(connection, rewrite.values(), item->bookkeeping.localId);
  }
}

void FinancialHistoryRepository::recomputeTotals(const std::string& snapshotId, const std::string& now) {
  const SnapshotTotals totals = snapshotTotals(activeItems(snapshotId));
  // Sets only the update time and leaves the version alone, because upsertSnapshot has already
  // counted this recording: a first recording ends at version 1, a second at version 2.
  const FinancialSnapshotsCompanion update{.bookkeeping = {.updatedAt = now},
                                           .totalCash = totals.cash,
                                           .totalInvestments = totals.investments,
                                           .totalOtherAssets = totals.otherAssets,
                                           .totalAssets = totals.assets,
                                           .totalDebts = totals.debts,
                                           .netWorth = totals.netWorth};
  sql::update(database_.connection(), update.values(), snapshotId);
}

}  // namespace kestrova::app
