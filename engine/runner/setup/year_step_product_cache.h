#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/base/date_time.h"
#include "engine/runner/setup/year_step_products.h"

namespace kestrova::engine {

// The carried products of one run by anchor (its instant and its UTC flag, since the anchor's
// year is read in its own zone) and, where the factors compound a fixed annual rate, by that rate.
class YearStepProductCache {
 public:
  YearStepProducts& productsFor(const DateTime& anchor, std::optional<double> annualRate = std::nullopt);

 private:
  struct Key {
    int64_t anchorMicros;
    bool anchorIsUtc;
    std::optional<uint64_t> rateBits;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  std::unordered_map<Key, YearStepProducts, KeyHash> products_;
  // The products asked for last, which most flows share (their anchor is the plan's start); the
  // map never lets go of an entry, so the pointer stays good.
  std::optional<Key> lastKey_;
  YearStepProducts* lastProducts_ = nullptr;
};

}  // namespace kestrova::engine
