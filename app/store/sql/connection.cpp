/*
 * Wraps the SQLite C handle: opening, running and preparing SQL turn failing result codes into
 * SqliteError, and the handle is closed with its owner.
 */
#include "app/store/sql/connection.h"

#include <sqlite3.h>

#include "app/store/sql/sql_errors.h"

namespace kestrova::app::sql {

void Connection::Close::operator()(sqlite3* db) const {
  // This variant puts off the real close while prepared statements are still open, so a Statement
  // may outlive its Connection.
  sqlite3_close_v2(db);
}

Connection::Connection(const std::string& path, Mode mode) {
  sqlite3* db = nullptr;
  const int flags = mode == Mode::readOnly    ? SQLITE_OPEN_READONLY
                    : mode == Mode::readWrite ? SQLITE_OPEN_READWRITE
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int resultCode = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // Owned before the result is checked, because SQLite usually hands out a handle even when
  // opening fails, and that one needs closing too.
  db_.reset(db);
  if (resultCode != SQLITE_OK) {
    // No handle means no connection to ask for a message, so the text comes from the code alone.
    if (!db) throw SqliteError(resultCode & 0xff, sqlite3_errstr(resultCode));
    throwLastError(resultCode);
  }
  sqlite3_extended_result_codes(db, 1);
}

void Connection::exec(const std::string& sql) {
  const int resultCode = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  if (resultCode != SQLITE_OK) throwLastError(resultCode);
}

Statement Connection::prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  const int resultCode = sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &statement, nullptr);
  if (resultCode != SQLITE_OK) throwLastError(resultCode);
  return Statement(statement);
}

bool Connection::inTransaction() const {
  // SQLite leaves autocommit mode between BEGIN and the matching COMMIT or ROLLBACK.
  return sqlite3_get_autocommit(db_.get()) == 0;
}

void Connection::throwLastError(int resultCode) const {
  throw SqliteError(resultCode & 0xff, sqlite3_errmsg(db_.get()));
}

}  // namespace kestrova::app::sql
