#pragma once

#include <string>

namespace kestrova::app {

// New ids of plans, database rows, snapshots and the items the editors create.
struct IdGenerator {
  // 8 bytes from the secure random source as 16 lower-case hexadecimal digits.
  static std::string generate();
};

}  // namespace kestrova::app
