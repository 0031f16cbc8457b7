#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// The pair (anchor instant, January 1) of one inflation factor, in microseconds since the epoch.
struct InflationStepScaleKey {
  int64_t anchorMicros;
  int64_t stepMicros;
  bool operator==(const InflationStepScaleKey&) const = default;
};

// Inflation factors from an anchor instant to a later January 1. A run keeps one for its whole
// length, so that each year's factor extends the year before.
class InflationStepScaleCache {
public:
  std::optional<double> find(const DateTime& anchor, const DateTime& step) const {
    const auto found = scales_.find(keyOf(anchor, step));
    if (found == scales_.end()) return std::nullopt;
    return found->second;
  }
  void store(const DateTime& anchor, const DateTime& step, double scale) { scales_[keyOf(anchor, step)] = scale; }

private:
  struct KeyHash {
    size_t operator()(const InflationStepScaleKey& key) const {
      const std::hash<int64_t> hash;
      return hash(key.anchorMicros) * 31 + hash(key.stepMicros);
    }
  };
  static InflationStepScaleKey keyOf(const DateTime& anchor, const DateTime& step) {
    return {anchor.microsecondsSinceEpoch(), step.microsecondsSinceEpoch()};
  }

  std::unordered_map<InflationStepScaleKey, double, KeyHash> scales_;
};

}  // namespace kestrova::engine
