/*
 * Turns a percentile into an index into ordered values: 50 among 4 values gives position 1.5 and
 * index 2.
 */
#include "app/shaping/percentile_rank.h"

#include "engine/base/numbers.h"

namespace kestrova::app {

size_t percentileIndex(int percentile, size_t count) {
  // Count is unsigned, so at 0 the subtraction would wrap around.
  const double position = percentile / 100.0 * static_cast<double>(count - 1);
  const int64_t rounded = engine::roundToInt64(position);
  return static_cast<size_t>(engine::clampChecked(rounded, int64_t{0}, static_cast<int64_t>(count - 1)));
}

}  // namespace kestrova::app
