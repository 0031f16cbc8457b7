#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/store/persistence_outcome.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/table_definition.h"

namespace kestrova::app {

// The application's database: ten tables and their indexes over one connection. The session
// database is an in-memory instance; the encrypted file is another instance of the same schema.
class TavorinDatabase {
public:
  static constexpr int64_t schemaVersion = 1;

  // Opens the database at `path` (created when missing), creates the schema in a new database
  // and refuses one of another schema version (UnsupportedSchemaVersion).
  explicit TavorinDatabase(const std::string& path);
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

  sql::Connection& connection() { return connection_; }

  // Whether the last write reached the encrypted file; set by the session persistence.
  PersistenceOutcome lastPersistenceOutcome() const { return lastPersistenceOutcome_; }
  void setLastPersistenceOutcome(PersistenceOutcome outcome) { lastPersistenceOutcome_ = outcome; }
  // Whether the session holds changes the encrypted file lacks; read before the window closes.
  bool hasUnsavedSessionChanges() const { return hasUnsavedSessionChanges_; }
  void setHasUnsavedSessionChanges(bool unsaved) { hasUnsavedSessionChanges_ = unsaved; }

private:
  void migrate();

  sql::Connection connection_;
  PersistenceOutcome lastPersistenceOutcome_ = PersistenceOutcome::persisted;
  bool hasUnsavedSessionChanges_ = false;
};

// The database a repository or service was given; throws ArgumentError("Must not be null",
// "database") when it was given none.
TavorinDatabase& requireInjectedDatabase(TavorinDatabase* database);

}  // namespace kestrova::app
