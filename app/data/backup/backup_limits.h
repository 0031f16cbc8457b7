#pragma once

#include <cstdint>

namespace kestrova::app {

// The most bytes of a backup file, plain or protected, that are ever read or decrypted.
inline constexpr int64_t maxBackupFileBytes = 67'108'864;

}  // namespace kestrova::app
