#include "app/store/sql/transaction.h"

#include <atomic>

#include "app/store/sql/connection.h"

namespace kestrova::app::sql {

namespace {

// Names only have to differ among the savepoints open at one time on one connection.
std::string nextSavepointName() {
  static std::atomic<uint64_t> counter{0};
  return "kestrova_savepoint_" + std::to_string(++counter);
}

}  // namespace

Savepoint::Savepoint(Connection& connection) : connection_(connection), name_(nextSavepointName()) {
  connection_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
  if (!open_) return;
  try {
    connection_.exec("ROLLBACK TO " + name_);
    connection_.exec("RELEASE " + name_);
  } catch (...) {
    // A destructor must not throw; a savepoint SQLite already undid needs no roll-back.
  }
}

void Savepoint::commit() {
  connection_.exec("RELEASE " + name_);
  open_ = false;
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  if (connection_.inTransaction()) {
    savepoint_.emplace(connection_);
  } else {
    connection_.exec("BEGIN");
  }
}

Transaction::~Transaction() {
  if (!open_ || savepoint_) return;
  try {
    connection_.exec("ROLLBACK");
  } catch (...) {
    // A destructor must not throw; SQLite may already have rolled back after an error.
  }
}

void Transaction::commit() {
  if (savepoint_) {
    savepoint_->commit();
  } else {
    connection_.exec("COMMIT");
  }
  open_ = false;
}

}  // namespace kestrova::app::sql
