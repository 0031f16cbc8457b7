#pragma once

#include <cstdint>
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

}  // namespace kestrova::app
