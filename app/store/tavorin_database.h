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

  // A database over `path` (created when missing). It opens at its first statement: a new
  // database gets the schema, one of another schema version is refused (UnsupportedSchemaVersion).
  explicit TavorinDatabase(const std::string& path);
  // The encrypted database at `path`, keyed with `key` at once, before anything reads the file.
  TavorinDatabase(const std::string& path, const std::string& key);
  static TavorinDatabase inMemory();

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

  // The open connection; the first call opens the database (schema, then the before-open hook).
  // A failed open fails this and every later call with the same error.
  sql::Connection& connection();
  // Opens the database now, as its first statement would.
  void open() { connection(); }
  // Closes the connection; every later statement fails.
  void close();

  // Called with the database while it opens, after foreign keys are on; its failure fails the open.
  void setBeforeOpenHook(std::function<void(TavorinDatabase&)> hook) { beforeOpenHook_ = std::move(hook); }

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

  // Copies every change the encrypted file lacks to it now.
  using PersistSessionHook = std::function<PersistenceOutcome()>;
  void setPersistSessionHook(PersistSessionHook hook) { persistSessionHook_ = std::move(hook); }
  // Copies pending changes through the installed persistence; without one there is nothing to copy.
  PersistenceOutcome persistCurrentSession();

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
    UserDataWriteContext unit(connection());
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

  enum class OpenState { closed, opening, open, failed, shut };

  sql::Connection connection_;
  OpenState openState_ = OpenState::closed;
  std::exception_ptr openError_;
  std::function<void(TavorinDatabase&)> beforeOpenHook_;
  PersistSessionHook persistSessionHook_;
  PersistenceOutcome lastPersistenceOutcome_ = PersistenceOutcome::persisted;
  bool hasUnsavedSessionChanges_ = false;
  UserDataWriteHook userDataWriteHook_;
  bool unitRunning_ = false;
};

// The database a repository or service was given; throws ArgumentError("Must not be null",
// "database") when it was given none.
TavorinDatabase& requireInjectedDatabase(TavorinDatabase* database);

}  // namespace kestrova::app
