#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app/store/persistence_outcome.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/table_definition.h"
#include "app/store/user_data_write.h"
#include "app/store/user_data_write_context.h"
#include "app/store/write_unit_turns.h"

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
  // The file and its companions are its owner's only.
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
  // Whether the session holds changes of the user's the encrypted file lacks (the window's bounds
  // do not count); read before the window closes.
  bool hasUnsavedSessionChanges() const { return hasUnsavedSessionChanges_; }
  void setHasUnsavedSessionChanges(bool unsaved) { hasUnsavedSessionChanges_ = unsaved; }

  // Runs an outermost unit's action in the session's transaction and then copies it to disk: it
  // must call unit.markUserDataCommitted() right after the in-memory commit, before the copy.
  using UserDataWriteHook = std::function<QCoro::Task<>(UserDataWriteContext& unit, std::function<void()> action)>;
  void setUserDataWriteHook(UserDataWriteHook hook) { userDataWriteHook_ = std::move(hook); }

  // Copies every change the encrypted file lacks to it now.
  using PersistSessionHook = std::function<QCoro::Task<PersistenceOutcome>()>;
  void setPersistSessionHook(PersistSessionHook hook) { persistSessionHook_ = std::move(hook); }
  // Copies pending changes through the installed persistence, in its turn after the units
  // started before; without a persistence there is nothing to copy.
  QCoro::Task<PersistenceOutcome> persistCurrentSession();

  // Gathers what the open needs away from the event loop; the open then uses it.
  using PrepareOpenHook = std::function<QCoro::Task<>()>;
  void setPrepareOpenHook(PrepareOpenHook hook) { prepareOpenHook_ = std::move(hook); }
  // Opens the database as open() does, but lets the event loop turn while the stored rows and
  // the key are read. Fails as the open fails.
  QCoro::Task<> openWithoutBlocking();

  // Runs `action` as an outermost write unit and yields its value. Units run one at a time, in
  // the order they were started: the action runs on this thread once the units before it have
  // ended, and the caller awaits the copy to disk with the event loop turning. Without a hook
  // the unit is one transaction. Fails with the error of the action, the transaction or the
  // disk copy; after a disk failure the change stays in the session and the callbacks have run.
  // The action is kept until the unit ends; what it refers to must live that long.
  template <typename Action>
  auto writeUserData(Action action) -> QCoro::Task<std::invoke_result_t<Action&, UserDataWriteContext&>> {
    requireNoActionRunning();
    return valueOf<std::invoke_result_t<Action&, UserDataWriteContext&>>(writeUnit(std::move(action)));
  }

  // The same unit, but a failure of only the disk copy is returned in `error`.
  template <typename Action>
  auto writeUserDataReportingDiskFailure(Action action)
      -> QCoro::Task<UserDataWrite<std::invoke_result_t<Action&, UserDataWriteContext&>>> {
    requireNoActionRunning();
    return writeUnit(std::move(action));
  }

  // Waits, with the event loop turning, until every write unit started so far or meanwhile has
  // ended, its copy to disk included, or until `limit` has passed; yields whether they all ended.
  // A unit's copy still in flight keeps hasUnsavedSessionChanges() set until it lands.
  QCoro::Task<bool> settleWrites(std::chrono::milliseconds limit);

  // Outside any action the callback runs at once; inside one, use the unit's context instead.
  void afterUserDataWrite(const std::function<void()>& callback);

 private:
  template <typename T>
  using UnitValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  void migrate();
  // Work that would silently escape a running action is a programming error.
  void requireNoActionRunning() const;
  // Fails once this database has gone while a coroutine of it waited.
  static void requireAlive(const std::weak_ptr<void>& alive);
  // Runs `run` in a transaction, or through the hook, and marks the unit committed.
  QCoro::Task<> writeStep(UserDataWriteContext& unit, std::function<void()> run);

  QCoro::Task<PersistenceOutcome> persistInTurn();

  template <typename T>
  static QCoro::Task<T> valueOf(QCoro::Task<UserDataWrite<UnitValue<T>>> unit) {
    auto write = co_await unit;
    if (write.error) std::rethrow_exception(write.error);
    if constexpr (!std::is_void_v<T>) co_return std::move(write.value);
  }

  template <typename Action>
  auto writeUnit(Action action)
      -> QCoro::Task<UserDataWrite<UnitValue<std::invoke_result_t<Action&, UserDataWriteContext&>>>> {
    using Result = std::invoke_result_t<Action&, UserDataWriteContext&>;
    const std::weak_ptr<void> alive = alive_;
    const WriteUnitTurns::Turn turn = co_await turns_.next();
    requireAlive(alive);
    co_await openWithoutBlocking();
    UserDataWriteContext unit(connection());
    std::optional<UnitValue<Result>> value;
    std::exception_ptr diskError;
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    QCoro::Task<> step = writeStep(unit, [&] {
      if constexpr (std::is_void_v<Result>) {
        action(unit);
        value.emplace();
      } else {
        value.emplace(action(unit));
      }
    });
    try {
      co_await step;
    } catch (...) {
      if (!unit.committed_) throw;
      diskError = std::current_exception();
    }
    requireAlive(alive);
    unit.publish();
    co_return UserDataWrite<UnitValue<Result>>{std::move(*value), diskError};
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
  PrepareOpenHook prepareOpenHook_;
  bool actionRunning_ = false;
  WriteUnitTurns turns_;
  // Coroutines of this database that outlive a wait check it before going on.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

// The database a repository or service was given; throws ArgumentError("Must not be null",
// "database") when it was given none.
TavorinDatabase& requireInjectedDatabase(TavorinDatabase* database);

}  // namespace kestrova::app
