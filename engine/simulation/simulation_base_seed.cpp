/*
 * Picks the base seed for a set of resampled runs, either by checking the one in the request or by
 * drawing one. The upper bound leaves room for the stride of every later run, so the last run's
 * seed still fits. A draw takes 63 random bits and repeats until the value can be reduced to the
 * range without bias.
 */
#include "engine/simulation/simulation_base_seed.h"

#include <sys/random.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "engine/base/errors.h"
#include "engine/simulation/simulation_seed_stride.h"

namespace kestrova::engine {

namespace {

uint32_t secureRandomBits(int bits) {
  uint32_t value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped; a
  // call interrupted by a signal is simply repeated.
  while (filled < sizeof value) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof value - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<size_t>(got);
  }
  // Holds for at most 31 bits, because shifting a 32-bit one by 32 is undefined.
  return value & ((uint32_t{1} << bits) - 1);
}

}  // namespace

int64_t secureSimulationBaseSeed(int64_t maxInclusive) {
  return simulationBaseSeedFrom(maxInclusive, secureRandomBits);
}

int64_t simulationBaseSeedFrom(int64_t maxInclusive, const RandomBitsSource& bits) {
  if (maxInclusive < 0) {
    throw ArgumentError(
        invalidArgumentMessage("maxInclusive", "Seed upper bound must be non-negative", std::to_string(maxInclusive)),
        "maxInclusive");
  }
  constexpr uint64_t span = uint64_t{1} << 63;
  const uint64_t range = static_cast<uint64_t>(maxInclusive) + 1;
  // The largest multiple of range up to 2^63. Values from there on are redrawn, as they would
  // favour the small remainders. For range 3 the limit is 2^63 - 2, so the top two values are
  // redrawn.
  const uint64_t limit = span - span % range;
  uint64_t value = 0;
  do {
    const uint64_t high = bits(31);
    const uint64_t middle = bits(31);
    const uint64_t low = bits(1);
    // The parts fill bits 32 to 62, 1 to 31 and 0. Changing the order of the draws would change
    // the seed a given source leads to.
    value = (high << 32) | (middle << 1) | low;
  } while (value >= limit);
  return static_cast<int64_t>(value % range);
}

std::optional<int64_t> resolveResampledBaseSeed(const SimulationRequest& request,
                                                const SimulationBaseSeedSource& source) {
  const SimulationScenario& scenario = request.scenario;
  // Other scenario types get no seed from here, even when the request carries one.
  if (scenario.factoryType != SimulationScenarioFactoryType::historicalBlockBootstrap) return std::nullopt;
  if (!scenario.runCount || *scenario.runCount <= 0) {
    throw ArgumentError("simulation.scenario.runCount must be positive for factoryType=historicalBlockBootstrap");
  }
  const int64_t runCount = *scenario.runCount;
  // Dividing first keeps the multiplication for the bound below from overflowing.
  if (runCount - 1 > maxSimulationSeed / simulationSeedStride) {
    throw ArgumentError("simulation.scenario.runCount (" + std::to_string(runCount) +
                        ") is too large for 63-bit per-run seeds");
  }
  const int64_t bound = maxSimulationSeed - (runCount - 1) * simulationSeedStride;
  if (!request.baseSeed) {
    const int64_t drawn = source(bound);
    // The source is supplied by the caller, so its result is checked; a bad one is a StateError
    // because the request is not at fault.
    if (drawn < 0 || drawn > bound) {
      throw StateError("Simulation base seed source returned " + std::to_string(drawn) + " outside 0.." +
                       std::to_string(bound));
    }
    return drawn;
  }
  const int64_t seed = *request.baseSeed;
  if (seed < 0 || seed > bound) {
    throw ArgumentError("simulation baseSeed must be between 0 and " + std::to_string(bound) + " for " +
                        std::to_string(runCount) + " resampled runs, got " + std::to_string(seed));
  }
  return seed;
}

}  // namespace kestrova::engine
