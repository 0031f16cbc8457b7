#pragma once

#include <cstdint>

#include "engine/base/random_source.h"

namespace kestrova::engine {

// The random source that random assumption generators draw from. Each thread has its own
// holder, so workers never share a sequence; a seeded run sets the seed before it starts and
// resets the source afterwards.
class GlobalRandom {
 public:
  static GlobalRandom& instance();

  RandomSource& random() { return random_; }
  void setSeed(int64_t seed) { random_ = RandomSource(static_cast<uint64_t>(seed)); }
  void reset() { random_ = RandomSource::unseeded(); }

 private:
  GlobalRandom() : random_(RandomSource::unseeded()) {}
  RandomSource random_;
};

}  // namespace kestrova::engine
