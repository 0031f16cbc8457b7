#pragma once

#include <cstddef>

namespace kestrova::engine {

// Folds `value` into `seed`, for hashes made of several fields.
inline size_t hashCombine(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace kestrova::engine
