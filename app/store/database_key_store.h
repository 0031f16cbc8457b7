#pragma once

#include <optional>
#include <string>

namespace kestrova::app {

// Where the database key is kept. Calls block until the store answers and may come from any
// thread; a failing store throws (DatabaseKeyStoreError).
class DatabaseKeyStore {
 public:
  virtual ~DatabaseKeyStore() = default;
  // The stored value, or absent when the store definitely holds none.
  virtual std::optional<std::string> read() = 0;
  virtual void write(const std::string& key) = 0;
};

}  // namespace kestrova::app
