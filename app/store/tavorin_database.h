#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/store/persistence_outcome.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/table_definition.h"
#include "app/store/user_data_write.h"
#include "app/store/user_data_write_context.h"

namespace kestrova::app {

// The application's database: ten tables and their indexes over one connection. The session
// database is an in-memory instance; the encrypted file is another instance of the same schema.
class TavorinDatabase {
public:
  static constexpr int64_t schemaVersion = 1;

  // Opens the database at `path` (created when missing), creates the schema in a new database
  // and refuses one of another schema version (UnsupportedSchemaVersion).
  explicit TavorinDatabase(const std::string& path);
  // Opens the encrypted database at `path` with `key`, keyed before the schema is read.
  TavorinDatabase(const std::string& path, const std::string& key);
  static TavorinDatabase inMemory();
  // The encrypted database file in the application-support folder.
  static TavorinDatabase encrypted(const std::string& key);

  // The ten tables in schema order, the order in which they are created.
  static const std::vector<const sql::TableDefinition*>& allSchemaEntities();
  // The statements of the fifteen indexes, created after the tables.
  static const std::vector<std::string>& indexStatements();

  const sql::TableDefinition& planRows() const;
  const sql::TableDefinition& financialEntities() const;
  const sql::TableDefinition& financialSnapshots() const;
  const sql::TableDefinition& financialSnapshotItems() const;
  const sql::TableDefinition& currentFinancialStates() const;
  const sql::TableDefinition& financialSettings() const;
  const sql::TableDefinition& simulationSettingsRows() const;
  const sql::TableDefinition& localPreferences() const;
  const sql::TableDefinition& syncMetadata() const;
  const sql::TableDefinition& schemaMetadata() const;

  sql::Connection& connection() { return connection_; }

  // Whether the last write reached the encrypted file; set by the session persistence.
  PersistenceOutcome lastPersistenceOutcome() const { return lastPersistenceOutcome_; }
  void setLastPersistenceOutcome(PersistenceOutcome outcome) { lastPersistenceOutcome_ = outcome; }
  // Whether the session holds changes the encrypted file lacks; read before the window closes.
  bool hasUnsavedSessionChanges() const { return hasUnsavedSessionChanges_; }
  void setHasUnsavedSessionChanges(bool unsaved) { hasUnsavedSessionChanges_ = unsaved; }

  // Runs an outermost unit's action in the session's transaction and copies it to disk: it must
  // call unit.markUserDataCommitted() right after the in-memory commit, before the disk copy.
  using UserDataWriteHook = std::function<void(UserDataWriteContext& unit, const std::function<void()>& action)>;
  void setUserDataWriteHook(UserDataWriteHook hook) { userDataWriteHook_ = std::move(hook); }

  // Runs `action` as an outermost write unit and yields its value. Without a hook the unit is
  // one transaction. Fails with the error of the action, the transaction or the disk copy;
  // after a disk failure the change stays in the session and the callbacks have run.
  template <typename Action>
  auto writeUserData(Action&& action) -> std::invoke_result_t<Action&, UserDataWriteContext&> {
    auto write = writeUnit(action);
    if (write.error) std::rethrow_exception(write.error);
    return std::move(write.value);
  }

  // The same unit, but a failure of only the disk copy is returned in `error`.
  template <typename Action>
  auto writeUserDataReportingDiskFailure(Action&& action)
      -> UserDataWrite<std::invoke_result_t<Action&, UserDataWriteContext&>> {
    return writeUnit(action);
  }

  // Outside any unit the callback runs at once; inside one, use the unit's context instead.
  void afterUserDataWrite(const std::function<void()>& callback);

private:
  void migrate();
  // Work that would silently escape a running unit is a programming error.
  void requireNoUnitRunning() const;
  // Runs `run` in a transaction, or through the hook, and marks the unit committed.
  void writeStep(UserDataWriteContext& unit, const std::function<void()>& run);

  template <typename Action>
  auto writeUnit(Action& action) -> UserDataWrite<std::invoke_result_t<Action&, UserDataWriteContext&>> {
    requireNoUnitRunning();
    UserDataWriteContext unit(connection_);
    std::optional<std::invoke_result_t<Action&, UserDataWriteContext&>> value;
    std::exception_ptr diskError;
    unitRunning_ = true;
    try {
      writeStep(unit, [&] { value.emplace(action(unit)); });
    } catch (...) {
      unitRunning_ = false;
      if (!unit.committed_) throw;
      diskError = std::current_exception();
    }
    unitRunning_ = false;
    unit.publish();
    return {std::move(*value), diskError};
  }

  sql::Connection connection_;
  PersistenceOutcome lastPersistenceOutcome_ = PersistenceOutcome::persisted;
  bool hasUnsavedSessionChanges_ = false;
  UserDataWriteHook userDataWriteHook_;
  bool unitRunning_ = false;
};

// The database a repository or service was given; throws ArgumentError("Must not be null",
// "database") when it was given none.
TavorinDatabase& requireInjectedDatabase(TavorinDatabase* database);

}  // namespace kestrova::app
