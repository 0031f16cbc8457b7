#include "engine/runner/setup/year_step_product_cache.h"

#include <bit>
#include <functional>

#include "engine/base/hash_combine.h"

namespace kestrova::engine {

YearStepProducts& YearStepProductCache::productsFor(const DateTime& anchor, std::optional<double> annualRate) {
  // The rate by its bits, so that every rate, NaN included, finds its own products again.
  const Key key{anchor.microsecondsSinceEpoch(), anchor.isUtc(),
                annualRate ? std::optional<uint64_t>(std::bit_cast<uint64_t>(*annualRate)) : std::nullopt};
  if (key == lastKey_) return *lastProducts_;
  lastProducts_ = &products_.try_emplace(key, anchor).first->second;
  lastKey_ = key;
  return *lastProducts_;
}

size_t YearStepProductCache::KeyHash::operator()(const Key& key) const {
  size_t seed = std::hash<int64_t>()(key.anchorMicros);
  seed = hashCombine(seed, static_cast<size_t>(key.anchorIsUtc));
  return key.rateBits ? hashCombine(seed, std::hash<uint64_t>()(*key.rateBits)) : seed;
}

}  // namespace kestrova::engine
