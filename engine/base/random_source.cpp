/*
 * Seeds a generator from the system's entropy and draws bounded integers from its raw 64-bit
 * output.
 */
#include "engine/base/random_source.h"

#include <fmt/format.h>

#include "engine/base/errors.h"

namespace kestrova::engine {

RandomSource RandomSource::unseeded() {
  std::random_device device;
  const uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
  return RandomSource(seed);
}

int64_t RandomSource::nextInt(int64_t max) {
  if (max <= 0) throw RangeError(fmt::format("max must be in range 1..2^63, was {}", max), "max");
  // Rejection sampling keeps every value equally likely.
  const uint64_t bound = static_cast<uint64_t>(max);
  // The largest multiple of `bound` that 64 bits hold; with a bound of 7 only the top two draws
  // are repeated.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<int64_t>(draw % bound);
}

}  // namespace kestrova::engine
