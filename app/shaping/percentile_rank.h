#pragma once

#include <cstddef>

namespace kestrova::app {

// The position that stands for `percentile` among `count` ordered values: percentile / 100 x
// (count - 1), rounded half away from zero and kept within 0 .. count - 1. Count must be at
// least 1.
size_t percentileIndex(int percentile, size_t count);

}  // namespace kestrova::app
