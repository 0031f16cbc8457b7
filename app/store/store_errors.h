#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::app {

// A stored database of a schema version this app has no upgrade for.
class UnsupportedSchemaVersion : public engine::KestrovaError {
 public:
  UnsupportedSchemaVersion(int64_t storedVersion, int64_t supportedVersion)
      : engine::KestrovaError("The database has schema version " + std::to_string(storedVersion) +
                              ", which this version of the app cannot open (it reads version " +
                              std::to_string(supportedVersion) + ")"),
        storedVersion_(storedVersion) {}
  const char* typeName() const noexcept override { return "UnsupportedSchemaVersion"; }
  int64_t storedVersion() const noexcept { return storedVersion_; }

 private:
  int64_t storedVersion_;
};

// The SQLite library was built without cipher support, so no encrypted file can be opened.
class EncryptionUnavailable : public engine::KestrovaError {
 public:
  EncryptionUnavailable() : engine::KestrovaError("EncryptionUnavailable: SQLite cipher support missing") {}
  const char* typeName() const noexcept override { return "EncryptionUnavailable"; }
};

// The key store did not answer in time, or failed. `pending` is the read still running after a
// timeout: it completes, never with an error, once the store answers; absent when the store failed.
class DomainDatabaseLocked : public engine::KestrovaError {
 public:
  explicit DomainDatabaseLocked(std::optional<std::shared_future<void>> pending = std::nullopt)
      : engine::KestrovaError("DomainDatabaseLocked"), pending_(std::move(pending)) {}
  const char* typeName() const noexcept override { return "DomainDatabaseLocked"; }
  const std::optional<std::shared_future<void>>& pending() const noexcept { return pending_; }

 private:
  std::optional<std::shared_future<void>> pending_;
};

// The system's secure credential store refused a read or write; the message is the store's own.
class DatabaseKeyStoreError : public engine::KestrovaError {
 public:
  using engine::KestrovaError::KestrovaError;
  const char* typeName() const noexcept override { return "DatabaseKeyStoreError"; }
};

}  // namespace kestrova::app
