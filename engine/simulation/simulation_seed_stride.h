#pragma once

#include <cstdint>
#include <limits>

namespace kestrova::engine {

// Run i of a seeded scenario is seeded with base + i * simulationSeedStride; every seed stays
// within 0 .. maxSimulationSeed.
inline constexpr int64_t simulationSeedStride = 1'048'583;
inline constexpr int64_t maxSimulationSeed = std::numeric_limits<int64_t>::max();

// Whether every seed of `runCount` runs from `baseSeed` (not negative) stays within
// maxSimulationSeed.
constexpr bool seedsFitFrom(int64_t baseSeed, int64_t runCount) {
  return (maxSimulationSeed - baseSeed) / simulationSeedStride >= runCount - 1;
}

}  // namespace kestrova::engine
