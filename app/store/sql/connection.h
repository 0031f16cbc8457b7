#pragma once

#include <memory>
#include <string>

#include "app/store/sql/statement.h"

struct sqlite3;

namespace kestrova::app::sql {

// One open SQLite connection, closed when this object goes.
class Connection {
 public:
  static constexpr const char* inMemoryPath = ":memory:";

  enum class Mode { readWriteCreate, readWrite, readOnly };

  // Opens the database at `path` (created when missing only in readWriteCreate), or an in-memory one
  // for `inMemoryPath`.
  explicit Connection(const std::string& path = inMemoryPath, Mode mode = Mode::readWriteCreate);

  // Closes the connection now; it must not be used afterwards.
  void close() { db_.reset(); }

  void exec(const std::string& sql);
  Statement prepare(const std::string& sql);
  bool inTransaction() const;

  // Throws the connection's last error with `resultCode` reduced to its primary code.
  [[noreturn]] void throwLastError(int resultCode) const;

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace kestrova::app::sql
