#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/random_source.h"

namespace kestrova::engine {

// The random source that random assumption generators draw from. Each thread has its own
// holder, so workers never share a sequence; a seeded run sets the seed before it starts and
// resets the source afterwards.
class GlobalRandom {
 public:
  static GlobalRandom& instance();

  // The source is seeded from the system's entropy at the first draw after a reset, not at the
  // reset: a worker resets after every seeded run, and the next run sets its own seed first.
  RandomSource& random() {
    if (!random_) random_ = RandomSource::unseeded();
    return *random_;
  }
  void setSeed(int64_t seed) { random_.emplace(static_cast<uint64_t>(seed)); }
  void reset() { random_.reset(); }

 private:
  GlobalRandom() = default;
  std::optional<RandomSource> random_;
};

}  // namespace kestrova::engine
