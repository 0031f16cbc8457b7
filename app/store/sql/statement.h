#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/store/sql/sql_value.h"

struct sqlite3_stmt;

namespace kestrova::app::sql {

// One prepared statement, finalised when this object goes. Values are always bound, never
// spliced into the text.
class Statement {
 public:
  // Binds `value` to the parameter at `position` (counted from 1).
  void bind(int position, const SqlValue& value);

  // Runs the statement to its next row; false when it is done.
  bool step();
  // Runs a statement that yields no rows to its end.
  void run();
  // Makes the statement ready to run again; its bindings stay until bound anew.
  void reset();

  int columnCount() const;
  std::string columnName(int column) const;

  // The value of `column` in the current row; absent for NULL.
  std::optional<int64_t> integer(int column) const;
  std::optional<double> real(int column) const;
  std::optional<std::string> text(int column) const;
  SqlValue value(int column) const;

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* statement);
  [[noreturn]] void throwError(int resultCode) const;
  bool isNullAt(int column) const;

  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

}  // namespace kestrova::app::sql
