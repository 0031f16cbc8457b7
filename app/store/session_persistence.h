#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app/store/persistence_outcome.h"
#include "app/store/serial_worker.h"
#include "app/store/session_row_copy.h"
#include "app/store/sql/row_image.h"
#include "app/store/stored_rows.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {

class DomainDatabaseBootstrap;

// Mirrors the in-memory session database into the encrypted file. When the session opens it
// loads the file's rows and from then on records every changed row in a temporary change table;
// after each write unit has committed in memory it copies the rows that unit changed, with the
// rows they carry along, to the file in one disk transaction. Rows whose copy failed stay
// recorded until persistCurrentSession (or a later copy that carries them) writes them.
//
// The session database is used only on the calling (main) thread: the rows a copy needs are
// gathered there first. The stored rows are read, and the encrypted copy opened and written,
// on the persistence's disk thread, while the event loop turns.
class SessionPersistence {
 public:
  using LoadRows = std::function<StoredRows()>;
  // Opens the encrypted copy; called on the disk thread.
  using OpenDisk = std::function<std::unique_ptr<TavorinDatabase>()>;

  // Installs itself into `database`, which must outlive it, and marks its outcome sessionOnly.
  SessionPersistence(TavorinDatabase& database, LoadRows loadRows, OpenDisk openDisk);
  ~SessionPersistence();
  SessionPersistence(const SessionPersistence&) = delete;
  SessionPersistence& operator=(const SessionPersistence&) = delete;

  // Loads the rows of the file whose key is stored, and writes with the key made on first
  // write. `bootstrap` must outlive the persistence.
  static std::unique_ptr<SessionPersistence> defaults(DomainDatabaseBootstrap& bootstrap, TavorinDatabase& database);

  // Copies every pending row now: persisted, or fails with the disk error.
  QCoro::Task<PersistenceOutcome> persistCurrentSession();

  // Closes the encrypted copy when open, then the session database.
  void close();

 private:
  using Changes = PendingRows;

  // Starts reading the stored rows on the disk thread and waits for them without blocking.
  QCoro::Task<> prepareOpen();
  void initialize();
  QCoro::Task<> write(UserDataWriteContext& unit, std::function<void()> action);
  QCoro::Task<PersistenceOutcome> persist(Changes changes);
  // Runs on the disk thread.
  CopiedRows copyToDisk(SessionRows& rows, const Changes& changes);
  Changes changes(int64_t after = 0);
  // Whether a pending row is the user's work: anything but the window's bounds.
  bool holdsUnsavedWork();
  int64_t sequence();
  sql::Connection& session() { return database_.connection(); }

  TavorinDatabase& database_;
  LoadRows loadRows_;
  OpenDisk openDisk_;
  // The stored rows once their reading has started.
  std::optional<QFuture<StoredRows>> storedRows_;
  bool closed_ = false;
  // Coroutines of this persistence that outlive a wait check it before going on.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
  // Touched only on the disk thread.
  std::unique_ptr<TavorinDatabase> diskDatabase_;
  // Last, so that it stops (finishing its work) before the encrypted copy goes.
  SerialWorker disk_;
};

}  // namespace kestrova::app
