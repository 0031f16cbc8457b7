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

}  // namespace kestrova::app
