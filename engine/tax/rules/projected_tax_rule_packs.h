#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "engine/tax/rules/tax_rule_pack.h"

namespace kestrova::engine {

// Packs carried into later years, kept for the calculators of one household so that its runs
// project each year's law once instead of once per run. A run's projection depends only on the
// pack, the target year and the run's inflation factor, so runs under the same inflation share
// it. Safe to use from several threads; it keeps at most `capacity` projections, so runs whose
// inflation differs each time (random markets) project the rest themselves and memory stays
// bounded.
class ProjectedTaxRulePacks {
 public:
  explicit ProjectedTaxRulePacks(size_t capacity = 256) : capacity_(capacity) {}

  // projectTaxRulePack(pack, targetYear, inflationFactor), kept or taken from what is kept.
  std::shared_ptr<const TaxRulePack> projected(const std::shared_ptr<const TaxRulePack>& pack, int64_t targetYear,
                                               double inflationFactor);

 private:
  // The pack by identity: the repository hands out one object per pack for the whole process,
  // and the kept projection holds its source, so the address is never reused while kept.
  struct Key {
    const TaxRulePack* pack;
    int64_t targetYear;
    // The factor's bits, so that equal keys mean the very same factor.
    uint64_t factorBits;

    auto operator<=>(const Key&) const = default;
  };
  struct Kept {
    std::shared_ptr<const TaxRulePack> source;
    std::shared_ptr<const TaxRulePack> projection;
  };

  size_t capacity_;
  std::mutex mutex_;
  std::map<Key, Kept> kept_;
};

}  // namespace kestrova::engine
