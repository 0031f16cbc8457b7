/*
 * Wraps one prepared SQLite statement: values are bound, step moves from row to row, and the
 * column readers fetch from the current row, so they need a step that returned true. A failed bind
 * or step becomes a SqliteError. The typed readers test for NULL first, because SQLite's own
 * numeric readers return 0 for it. Columns count from 0, while bind positions count from 1.
 */
#include "app/store/sql/statement.h"

#include <sqlite3.h>

#include "app/store/sql/sql_errors.h"

namespace kestrova::app::sql {

void Statement::Finalize::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

Statement::Statement(sqlite3_stmt* statement) : statement_(statement) {}

void Statement::throwError(int resultCode) const {
  // The low byte of an extended result code is its primary code: 787 & 0xff is 19,
  // SQLITE_CONSTRAINT. The message belongs to the connection's latest failed call, so it is read
  // before anything else uses the connection.
  throw SqliteError(resultCode & 0xff, sqlite3_errmsg(sqlite3_db_handle(statement_.get())));
}

void Statement::bind(int position, const SqlValue& value) {
  sqlite3_stmt* statement = statement_.get();
  struct Binder {
    sqlite3_stmt* statement;
    int position;
    int operator()(std::monostate) const { return sqlite3_bind_null(statement, position); }
    int operator()(int64_t number) const { return sqlite3_bind_int64(statement, position, number); }
    int operator()(double number) const { return sqlite3_bind_double(statement, position, number); }
    int operator()(const std::string& text) const {
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the value need not live
      // until the step. The explicit length means no terminating zero is looked for.
      return sqlite3_bind_text(statement, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    int operator()(const SqlBlob& blob) const {
      return sqlite3_bind_blob(statement, position, blob.bytes.data(), static_cast<int>(blob.bytes.size()),
                               SQLITE_TRANSIENT);
    }
  };
  const int resultCode = std::visit(Binder{statement, position}, value);
  if (resultCode != SQLITE_OK) throwError(resultCode);
}

bool Statement::step() {
  const int resultCode = sqlite3_step(statement_.get());
  if (resultCode == SQLITE_ROW) return true;
  if (resultCode == SQLITE_DONE) return false;
  throwError(resultCode);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // sqlite3_reset reports an error of the last step again, and step has already thrown that one.
  sqlite3_reset(statement_.get());
}

int Statement::columnCount() const {
  return sqlite3_column_count(statement_.get());
}

std::string Statement::columnName(int column) const {
  return sqlite3_column_name(statement_.get(), column);
}

bool Statement::isNullAt(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::optional<int64_t> Statement::integer(int column) const {
  if (isNullAt(column)) return std::nullopt;
  return sqlite3_column_int64(statement_.get(), column);
}

std::optional<double> Statement::real(int column) const {
  if (isNullAt(column)) return std::nullopt;
  return sqlite3_column_double(statement_.get(), column);
}

std::optional<std::string> Statement::text(int column) const {
  if (isNullAt(column)) return std::nullopt;
  // This call may convert the value to UTF-8 text, which can change its length, so the byte count
  // is asked for afterwards.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

SqlValue Statement::value(int column) const {
  // The choice follows the stored value's own type, not the column's declared one. NULL has its
  // own case, so the readers dereferenced here hold a value.
  switch (sqlite3_column_type(statement_.get(), column)) {
    case SQLITE_INTEGER: return *integer(column);
    case SQLITE_FLOAT: return *real(column);
    case SQLITE_NULL: return {};
    case SQLITE_BLOB: {
      // No pointer for an empty blob.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
      const auto size = static_cast<size_t>(sqlite3_column_bytes(statement_.get(), column));
      return SqlBlob{bytes ? std::string(bytes, size) : std::string()};
    }
    default: return *text(column);
  }
}

}  // namespace kestrova::app::sql
