#pragma once

#include <cstdint>
#include <random>

namespace kestrova::engine {

// A pseudo-random source that yields the same sequence for the same seed on every machine and
// standard library: the raw 64-bit engine is specified by the standard, and the conversions
// below are our own (the library's distributions differ between implementations).
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed) : engine_(seed) {}
  // A source seeded from the system's entropy, different from run to run.
  static RandomSource unseeded();

  // Uniform in [0, 1) with 53 random bits.
  double nextDouble() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  // Uniform in [0, max); max must be positive.
  int64_t nextInt(int64_t max);
  bool nextBool() { return (engine_() >> 63) != 0; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace kestrova::engine
