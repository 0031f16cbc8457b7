#pragma once

#include <cstdint>

namespace kestrova::app {

// The Argon2id costs of a protected backup, stored in clear in its header.
struct BackupKdfParameters {
  int64_t memoryKiB = 19456;
  int64_t iterations = 2;
  int64_t parallelism = 1;

  // Whether a file may demand these costs: 8192 to 262144 KiB, 1 to 10 passes, 1 to 4 lanes.
  bool withinLimits() const {
    return memoryKiB >= 8192 && memoryKiB <= 262144 && iterations >= 1 && iterations <= 10 && parallelism >= 1 &&
           parallelism <= 4;
  }
  bool operator==(const BackupKdfParameters&) const = default;
};

}  // namespace kestrova::app
