#pragma once

#include <string>

#include "engine/base/errors.h"

namespace kestrova::app::sql {

using engine::KestrovaError;

// A call into SQLite that failed. Carries SQLite's primary result code and its message, never
// the statement text: a statement may hold a key.
class SqliteError : public KestrovaError {
 public:
  SqliteError(int primaryResultCode, const std::string& message)
      : KestrovaError(message), primaryResultCode_(primaryResultCode) {}
  const char* typeName() const noexcept override { return "SqliteError"; }
  int primaryResultCode() const noexcept { return primaryResultCode_; }

 private:
  int primaryResultCode_;
};

// A write refused by the integrity check before any SQL ran.
KESTROVA_DEFINE_ERROR(InvalidDataError, KestrovaError);

// A result row that cannot become a row record (a missing column, or NULL where a value is required).
KESTROVA_DEFINE_ERROR(RowReadError, KestrovaError);

}  // namespace kestrova::app::sql
