/*
 * Loads a keyed SQLite file into memory, reading only the tables that both the file and the
 * session have.
 */
#include "app/store/stored_rows.h"

#include <set>

#include "app/store/database_cipher.h"
#include "app/store/session_table_order.h"
#include "app/store/sql/connection.h"

namespace kestrova::app {

StoredRows loadLocalRows(const std::string& key, const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return {};
  sql::Connection file(path.string(), sql::Connection::Mode::readOnly);
  applyDatabaseKey(file, key);
  // Keeps the table list and the selects on one snapshot, even if another connection writes in
  // between.
  file.exec("BEGIN");
  std::set<std::string> fileTables;
  sql::Statement names = file.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (names.step()) fileTables.insert(*names.text(0));
  StoredRows rows;
  for (const sql::TableDefinition* table : sessionTableOrder()) {
    if (!fileTables.contains(table->name)) continue;
    // Creates the entry before reading, so an empty table yields an empty list while a table
    // missing from the file yields no entry.
    std::vector<sql::RowImage>& images = rows[table->name];
    sql::Statement select = file.prepare("SELECT * FROM " + sql::quoted(table->name));
    while (select.step()) images.push_back(sql::readRowImage(select));
  }
  // Closing the connection ends the read transaction without committing it.
  return rows;
}

}  // namespace kestrova::app
