#include "app/store/session_persistence.h"

#include <array>
#include <utility>

#include "app/store/domain_database_bootstrap.h"
#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/session_table_order.h"
#include "app/store/sql/table_writes.h"
#include "app/store/sql/transaction.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

namespace {

constexpr const char* changeTableStatement =
    "CREATE TEMP TABLE session_changes (sequence INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL, "
    "row_id TEXT NOT NULL)";

constexpr std::array<const char*, 3> trackedOperations = {"INSERT", "UPDATE", "DELETE"};

std::string triggerStatement(const sql::TableDefinition& table, const std::string& operation) {
  const std::string row = operation == "DELETE" ? "OLD" : "NEW";
  return "CREATE TEMP TRIGGER session_" + table.name + "_" + operation + " AFTER " + operation + " ON " +
         sql::quoted(table.name) + " BEGIN INSERT INTO session_changes(table_name, row_id) VALUES ('" + table.name +
         "', " + row + "." + sql::quoted(table.primaryKey) + "); END";
}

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
  if (!settings.is_object() || !settings.contains("userContext")) return {};
  return settings["userContext"].dump();
}

}  // namespace

SessionPersistence::SessionPersistence(TavorinDatabase& database, LoadRows loadRows, OpenDisk openDisk)
    : database_(database), loadRows_(std::move(loadRows)), openDisk_(std::move(openDisk)) {
  database_.setBeforeOpenHook([this](TavorinDatabase&) { initialize(); });
  database_.setUserDataWriteHook(
      [this](UserDataWriteContext& unit, const std::function<void()>& action) { write(unit, action); });
  database_.setPersistSessionHook([this] { return persistCurrentSession(); });
  database_.setLastPersistenceOutcome(PersistenceOutcome::sessionOnly);
}

SessionPersistence::~SessionPersistence() {
  // The database may outlive this object: it must not call into it any more.
  database_.setBeforeOpenHook({});
  database_.setUserDataWriteHook({});
  database_.setPersistSessionHook({});
  disk_.run([this] { diskDatabase_.reset(); }).wait();
}

std::unique_ptr<SessionPersistence> SessionPersistence::defaults(DomainDatabaseBootstrap& bootstrap,
                                                                 TavorinDatabase& database) {
  auto loadRows = [&bootstrap]() -> StoredRows {
    const std::optional<std::string> key = bootstrap.existingKey().get();
    if (!key) return {};
    return loadLocalRows(*key, bootstrap.path());
  };
  auto openDisk = [&bootstrap] {
    return std::make_unique<TavorinDatabase>(bootstrap.path().string(), bootstrap.keyForWrite().get());
  };
  return std::make_unique<SessionPersistence>(database, std::move(loadRows), std::move(openDisk));
}

void SessionPersistence::initialize() {
  const StoredRows stored = loadRows_();
  sql::Connection& connection = database_.connection();
  // All or nothing: a load that fails leaves the session empty, not half filled.
  sql::Transaction load(connection);
  for (const sql::TableDefinition* table : sessionTableOrder()) {
    const auto rows = stored.find(table->name);
    if (rows == stored.end()) continue;
    std::optional<sql::RowUpsert> write;
    for (const sql::RowImage& image : rows->second) {
      if (!write || !write->fits(image)) write.emplace(connection, *table, image);
      write->run(image);
    }
  }
  load.commit();
  // Created after the load, so that loaded rows are not recorded as changes.
  connection.exec(changeTableStatement);
  for (const sql::TableDefinition* table : sessionTableOrder()) {
    for (const char* operation : trackedOperations) connection.exec(triggerStatement(*table, operation));
  }
}

void SessionPersistence::write(UserDataWriteContext& unit, const std::function<void()>& action) {
  const int64_t before = sequence();
  sql::Transaction transaction(session());
  action();
  transaction.commit();
  unit.markUserDataCommitted();
  database_.setLastPersistenceOutcome(PersistenceOutcome::sessionOnly);
  database_.setHasUnsavedSessionChanges(true);
  persist(changes(before));
}

PersistenceOutcome SessionPersistence::persistCurrentSession() { return persist(changes()); }

PersistenceOutcome SessionPersistence::persist(const Changes& pending) {
  const int64_t upTo = sequence();
  if (!pending.empty()) {
    CopiedRows copied = disk_.run([&] { return copyToDisk(pending); }).get();
    for (const auto& [table, keys] : pending) copied[table].insert(keys.begin(), keys.end());
    sql::Statement clear =
        session().prepare("DELETE FROM session_changes WHERE sequence <= ? AND table_name = ? AND row_id = ?");
    for (const auto& [table, keys] : copied) {
      for (const std::string& key : keys) {
        clear.bind(1, upTo);
        clear.bind(2, table);
        clear.bind(3, key);
        clear.run();
        clear.reset();
      }
    }
  }
  database_.setHasUnsavedSessionChanges(!changes().empty());
  database_.setLastPersistenceOutcome(PersistenceOutcome::persisted);
  return PersistenceOutcome::persisted;
}

SessionPersistence::CopiedRows SessionPersistence::copyToDisk(const Changes& pending) {
  if (!diskDatabase_) {
    std::unique_ptr<TavorinDatabase> opened = openDisk_();
    opened->open();
    diskDatabase_ = std::move(opened);
  }
  CopiedRows copied;
  try {
    sql::Connection& disk = diskDatabase_->connection();
    sql::Transaction transaction(disk);
    // Rows arrive in table order, but a carried-along row may precede what it refers to.
    disk.exec("PRAGMA defer_foreign_keys = ON");
    const auto& order = sessionTableOrder();
    for (auto table = order.rbegin(); table != order.rend(); ++table) {
      const auto keys = pending.find((*table)->name);
      if (keys == pending.end()) continue;
      for (const std::string& key : keys->second) {
        if (rowImage(session(), **table, key)) continue;
        sql::Statement remove = disk.prepare("DELETE FROM " + sql::quoted((*table)->name) + " WHERE " +
                                             sql::quoted((*table)->primaryKey) + " = ?");
        remove.bind(1, key);
        remove.run();
      }
    }
    for (const sql::TableDefinition* table : order) {
      const auto keys = pending.find(table->name);
      if (keys == pending.end()) continue;
      for (const std::string& key : keys->second) copyRow(disk, *table, key, copied);
    }
    transaction.commit();
  } catch (...) {
    // Opened again by the next copy; the rows stay pending.
    diskDatabase_.reset();
    throw;
  }
  return copied;
}

void SessionPersistence::copyRow(sql::Connection& disk, const sql::TableDefinition& table, const std::string& key,
                                 CopiedRows& copied) {
  if (copied[table.name].contains(key)) return;
  const std::optional<sql::RowImage> image = rowImage(session(), table, key);
  if (!image) return;
  copied[table.name].insert(key);
  const auto copyReferenced = [&](const sql::TableDefinition& target, const std::string& column) {
    if (const std::optional<std::string> targetKey = keyIn(*image, column)) copyRow(disk, target, *targetKey, copied);
  };
  if (&table == &planRowsTable()) {
    copyRow(disk, financialSettingsTable(), "financial_settings", copied);
    copyRow(disk, currentFinancialStatesTable(), "current", copied);
  } else if (&table == &financialSettingsTable()) {
    copyHouseholdDependents(disk, *image, copied);
  } else if (&table == &simulationSettingsRowsTable()) {
    copyReferenced(planRowsTable(), "plan_id");
  } else if (&table == &financialSnapshotItemsTable()) {
    copyReferenced(financialSnapshotsTable(), "snapshot_id");
    copyReferenced(financialEntitiesTable(), "entity_id");
  } else if (&table == &currentFinancialStatesTable()) {
    copyReferenced(financialSnapshotsTable(), "snapshot_id");
  }
  sql::upsert(disk, table, *image);
  if (&table == &financialSnapshotsTable()) {
    sql::Statement items = session().prepare("SELECT local_id FROM financial_snapshot_items WHERE snapshot_id = ?");
    items.bind(1, key);
    std::vector<std::string> itemKeys;
    while (items.step()) itemKeys.push_back(*items.text(0));
    for (const std::string& itemKey : itemKeys) copyRow(disk, financialSnapshotItemsTable(), itemKey, copied);
  }
}

void SessionPersistence::copyHouseholdDependents(sql::Connection& disk, const sql::RowImage& settings,
                                                 CopiedRows& copied) {
  const std::string stored = householdText(rowImage(disk, financialSettingsTable(), "financial_settings"));
  if (householdText(settings) == stored) return;
  const Changes pending = changes();
  if (const auto plans = pending.find(planRowsTable().name); plans != pending.end()) {
    for (const std::string& planKey : plans->second) {
      if (rowImage(disk, planRowsTable(), planKey)) copyRow(disk, planRowsTable(), planKey, copied);
    }
  }
  copyRow(disk, currentFinancialStatesTable(), "current", copied);
}

SessionPersistence::Changes SessionPersistence::changes(int64_t after) {
  sql::Statement select = session().prepare(
      "SELECT DISTINCT table_name, row_id FROM session_changes WHERE sequence > " + std::to_string(after));
  Changes pending;
  while (select.step()) pending[*select.text(0)].push_back(*select.text(1));
  return pending;
}

int64_t SessionPersistence::sequence() {
  sql::Statement select = session().prepare("SELECT COALESCE(MAX(sequence), 0) AS value FROM session_changes");
  select.step();
  return *select.integer(0);
}

void SessionPersistence::close() {
  if (closed_) return;
  closed_ = true;
  disk_.run([this] { diskDatabase_.reset(); }).get();
  database_.close();
}

}  // namespace kestrova::app
