#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::app::sql {

class Connection;

// A named savepoint: rolled back (and released) when it goes uncommitted.
class Savepoint {
 public:
  explicit Savepoint(Connection& connection);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  void commit();

 private:
  Connection& connection_;
  std::string name_;
  bool open_ = true;
};

// A transaction, rolled back when it goes uncommitted. Begun while the connection is already in
// a transaction it becomes a savepoint of that one, so the outer transaction decides what stays.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& connection_;
  std::optional<Savepoint> savepoint_;
  bool open_ = true;
};

}  // namespace kestrova::app::sql
