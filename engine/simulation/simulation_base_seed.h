#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/simulation/simulation_request.h"

namespace kestrova::engine {

// Gives a seed in 0 .. maxInclusive.
using SimulationBaseSeedSource = std::function<int64_t(int64_t maxInclusive)>;

// Gives a uniform random integer of the given number of bits (1 to 31).
using RandomBitsSource = std::function<uint32_t(int bits)>;

// A uniform seed in 0 .. maxInclusive from the system's secure random source (getrandom).
// ArgumentError naming "maxInclusive" for a negative bound.
int64_t secureSimulationBaseSeed(int64_t maxInclusive);

// The same from the given bits: a 63-bit value made of 31 bits, 31 bits and 1 bit, drawn again
// while it lies in the incomplete last copy of the range, so that every seed is equally likely.
int64_t simulationBaseSeedFrom(int64_t maxInclusive, const RandomBitsSource& bits);

// The base seed a resampled-history simulation runs with, none for other scenarios: the
// request's own when it fits, else one drawn from `source` below the largest base whose last
// run's seed still fits in 63 bits. ArgumentError for a run count that is missing, not positive
// or too large for 63-bit seeds and for a request seed out of range; StateError when the source
// gives a seed out of range.
std::optional<int64_t> resolveResampledBaseSeed(const SimulationRequest& request,
                                                const SimulationBaseSeedSource& source);

}  // namespace kestrova::engine
