#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/store/persistence_outcome.h"
#include "app/store/serial_worker.h"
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
// The session database is used on the calling (main) thread. The encrypted copy is opened and
// used only on the persistence's disk thread; while a copy runs there the caller waits, so the
// session is never used by two threads at once.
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
  PersistenceOutcome persistCurrentSession();

  // Closes the encrypted copy when open, then the session database.
  void close();

private:
  // Table name to the keys of its pending rows.
  using Changes = std::map<std::string, std::vector<std::string>>;
  using CopiedRows = std::map<std::string, std::set<std::string>>;

  void initialize();
  void write(UserDataWriteContext& unit, const std::function<void()>& action);
  PersistenceOutcome persist(const Changes& changes);
  CopiedRows copyToDisk(const Changes& changes);
  void copyRow(sql::Connection& disk, const sql::TableDefinition& table, const std::string& key, CopiedRows& copied);
  // Copies every pending plan that the file already has, then the current state: a changed
  // household changes what those plans mean.
  void copyHouseholdDependents(sql::Connection& disk, const sql::RowImage& settings, CopiedRows& copied);
  Changes changes(int64_t after = 0);
  int64_t sequence();
  sql::Connection& session() { return database_.connection(); }

  TavorinDatabase& database_;
  LoadRows loadRows_;
  OpenDisk openDisk_;
  bool closed_ = false;
  // Touched only on the disk thread.
  std::unique_ptr<TavorinDatabase> diskDatabase_;
  // Last, so that it stops (finishing its work) before the encrypted copy goes.
  SerialWorker disk_;
};

}  // namespace kestrova::app
