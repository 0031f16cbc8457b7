/*
 * Carries changed session rows, with the rows that must travel along, into the database file.
 * copySessionRows is made to run twice over one SessionRows: first without a disk, so that lookups
 * read the session and are recorded, then, after stopRecording, with the disk and from that record
 * alone. Each pass deals with rows gone from the session first, then RowCopy follows the
 * references of the others recursively, with `copied` keeping it from visiting a row twice.
 */
#include "app/store/session_row_copy.h"

#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/session_table_order.h"
#include "app/store/sql/table_writes.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

namespace {

// The row of `table` whose key is `key`, as "SELECT *" returns it.
std::optional<sql::RowImage> rowImage(sql::Connection& connection, const sql::TableDefinition& table,
                                      const std::string& key) {
  sql::Statement select = connection.prepare("SELECT * FROM " + sql::quoted(table.name) + " WHERE " +
                                             sql::quoted(table.primaryKey) + " = ?");
  select.bind(1, key);
  if (!select.step()) return std::nullopt;
  return sql::readRowImage(select);
}

// The key a column of `image` holds; absent when it is NULL or missing.
std::optional<std::string> keyIn(const sql::RowImage& image, const std::string& column) {
  const std::optional<sql::SqlValue> value = sql::imageValue(image, column);
  if (!value || sql::isNull(*value)) return std::nullopt;
  return sql::displayText(*value);
}

// The household part of the settings row, as canonical JSON text; empty when there is none.
std::string householdText(const std::optional<sql::RowImage>& settingsRow) {
  if (!settingsRow) return {};
  const std::optional<sql::SqlValue> settingsJson = sql::imageValue(*settingsRow, "settings_json");
  if (!settingsJson || !std::holds_alternative<std::string>(*settingsJson)) return {};
  const engine::Json settings = engine::parseJsonDocument(std::get<std::string>(*settingsJson));
  // Settings without a household give the same empty text as no settings row at all, so those two
  // compare as unchanged.
  if (!settings.is_object() || !settings.contains("userContext")) return {};
  return settings["userContext"].dump();
}

// One copy. A dry run (no disk) answers every question about the file so that the copy goes
// the longest way: it then reads every row a real copy could.
class RowCopy {
 public:
  RowCopy(SessionRows& rows, sql::Connection* disk) : rows_(rows), disk_(disk) {}

  void removeGoneRows(const PendingRows& changed) {
    const auto& order = sessionTableOrder();
    // Reversed so that snapshot items go before the snapshots and entities they name.
    for (auto table = order.rbegin(); table != order.rend(); ++table) {
      const auto keys = changed.find((*table)->name);
      if (keys == changed.end()) continue;
      for (const std::string& key : keys->second) {
        // The lookup has to stay ahead of the disk test: in the dry run it records the row or its
        // absence, and without that record the real pass would throw here.
        if (rows_.row(**table, key) || !disk_) continue;
        sql::Statement remove = disk_->prepare("DELETE FROM " + sql::quoted((*table)->name) + " WHERE " +
                                               sql::quoted((*table)->primaryKey) + " = ?");
        remove.bind(1, key);
        remove.run();
      }
    }
  }

  void copyChangedRows(const PendingRows& changed) {
    for (const sql::TableDefinition* table : sessionTableOrder()) {
      const auto keys = changed.find(table->name);
      if (keys == changed.end()) continue;
      for (const std::string& key : keys->second) copyRow(*table, key);
    }
  }

  CopiedRows copied;

 private:
  void copyRow(const sql::TableDefinition& table, const std::string& key) {
    // Indexing creates the table's entry, so the result can name a table with an empty set when
    // its row was not found.
    if (copied[table.name].contains(key)) return;
    const std::optional<sql::RowImage> image = rows_.row(table, key);
    if (!image) return;
    // Marked before any reference is followed, because references run in circles. For item i1 of
    // snapshot s1, this call copies s1, which then asks for its items: i1 is already marked and
    // returns at once, i2 is written, and i1 itself follows last.
    copied[table.name].insert(key);
    const auto copyReferenced = [&](const sql::TableDefinition& target, const std::string& column) {
      if (const std::optional<std::string> targetKey = keyIn(*image, column)) copyRow(target, *targetKey);
    };
    // Compared by address, so `table` must come from the same accessor functions, as the entries
    // of sessionTableOrder do; a copy of a definition would match no branch.
    if (&table == &planRowsTable()) {
      copyRow(financialSettingsTable(), "financial_settings");
      copyRow(currentFinancialStatesTable(), "current");
    } else if (&table == &financialSettingsTable()) {
      // Must run before the upsert below, which would make the file's household equal to the
      // session's and hide the change.
      copyHouseholdDependents(*image);
    } else if (&table == &simulationSettingsRowsTable()) {
      copyReferenced(planRowsTable(), "plan_id");
    } else if (&table == &financialSnapshotItemsTable()) {
      copyReferenced(financialSnapshotsTable(), "snapshot_id");
      copyReferenced(financialEntitiesTable(), "entity_id");
    } else if (&table == &currentFinancialStatesTable()) {
      copyReferenced(financialSnapshotsTable(), "snapshot_id");
    }
    if (disk_) sql::upsert(*disk_, table, *image);
    if (&table == &financialSnapshotsTable()) {
      for (const std::string& itemKey : rows_.snapshotItemKeys(key)) copyRow(financialSnapshotItemsTable(), itemKey);
    }
  }

  // Copies every pending plan that the file already has, then the current state: a changed
  // household changes what those plans mean.
  void copyHouseholdDependents(const sql::RowImage& settings) {
    // Without a disk there is no old household to compare with, so the dry run goes on as if it
    // had changed.
    if (disk_ &&
        householdText(settings) == householdText(rowImage(*disk_, financialSettingsTable(), "financial_settings"))) {
      return;
    }
    if (const auto plans = rows_.pending().find(planRowsTable().name); plans != rows_.pending().end()) {
      for (const std::string& planKey : plans->second) {
        // With p1 and p2 pending and only p1 in the file, a real copy takes p1 from here and
        // passes over p2; the dry run takes both.
        if (!disk_ || rowImage(*disk_, planRowsTable(), planKey)) copyRow(planRowsTable(), planKey);
      }
    }
    copyRow(currentFinancialStatesTable(), "current");
  }

  SessionRows& rows_;
  sql::Connection* disk_;
};

}  // namespace

// Keeps a pointer to `session`, which must stay alive until stopRecording is called.
SessionRows::SessionRows(sql::Connection& session, PendingRows pending)
    : session_(&session), pending_(std::move(pending)) {}

std::optional<sql::RowImage> SessionRows::row(const sql::TableDefinition& table, const std::string& key) {
  const auto recorded = rows_.find({table.name, key});
  // A recorded absence is an answer too: a missing row comes back empty, even after recording has
  // stopped.
  if (recorded != rows_.end()) return recorded->second;
  if (!session_) throw engine::StateError("A disk copy read a session row that was not gathered: " + table.name);
  // The right side is evaluated first, so a read that throws leaves no false absence in the
  // record.
  return rows_[{table.name, key}] = rowImage(*session_, table, key);
}

std::vector<std::string> SessionRows::snapshotItemKeys(const std::string& snapshotKey) {
  const auto recorded = snapshotItems_.find(snapshotKey);
  if (recorded != snapshotItems_.end()) return recorded->second;
  if (!session_) throw engine::StateError("A disk copy read snapshot items that were not gathered");
  sql::Statement items = session_->prepare("SELECT local_id FROM financial_snapshot_items WHERE snapshot_id = ?");
  items.bind(1, snapshotKey);
  std::vector<std::string> keys;
  while (items.step()) keys.push_back(*items.text(0));
  return snapshotItems_[snapshotKey] = keys;
}

CopiedRows copySessionRows(SessionRows& rows, sql::Connection* disk, const PendingRows& changed) {
  RowCopy copy(rows, disk);
  copy.removeGoneRows(changed);
  copy.copyChangedRows(changed);
  return std::move(copy.copied);
}

}  // namespace kestrova::app
