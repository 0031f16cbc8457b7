#pragma once

#include <optional>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::app {

class SecureItemStoreError : public engine::KestrovaError {
 public:
  using engine::KestrovaError::KestrovaError;
  const char* typeName() const noexcept override { return "SecureItemStoreError"; }
};

// Named text items in the system's secure credential store. A store that cannot answer throws
// (SecureItemStoreError); absent means the store definitely holds no such item.
class SecureItemStore {
 public:
  virtual ~SecureItemStore() = default;
  virtual std::optional<std::string> read(const std::string& name) = 0;
  virtual void write(const std::string& name, const std::string& value) = 0;
  // Deleting an item that does not exist succeeds.
  virtual void remove(const std::string& name) = 0;
};

}  // namespace kestrova::app
