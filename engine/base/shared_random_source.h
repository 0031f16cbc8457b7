#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/base/random_source.h"

namespace kestrova::engine {

// The one random source that the random assumption generators of a run draw from, in the order
// the run asks them. Whoever runs the runs owns it (a simulation worker makes one and hands it to
// the generators it builds), so sources of different workers are never shared; a seeded run sets
// the seed before it starts and resets the source afterwards.
class SharedRandomSource {
 public:
  // The source is seeded from the system's entropy at the first draw after a reset, not at the
  // reset: a worker resets after every seeded run, and the next run sets its own seed first.
  RandomSource& random() {
    if (!random_) random_ = RandomSource::unseeded();
    return *random_;
  }
  void setSeed(int64_t seed) { random_.emplace(static_cast<uint64_t>(seed)); }
  void reset() { random_.reset(); }

 private:
  std::optional<RandomSource> random_;
};

// Generators keep their source alive: a plan's generators may outlive whoever made them.
using SharedRandomSourcePtr = std::shared_ptr<SharedRandomSource>;

}  // namespace kestrova::engine
