#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <bit>
#include <utility>

#include "engine/tax/rules/tax_rule_pack_projector.h"

namespace kestrova::engine {

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::rulePack(const TaxRulePackRepository& repository,
                                                                   int64_t year,
                                                                   const std::optional<std::string>& regionCode,
                                                                   const std::optional<std::string>& localityCode) {
  PackKey key{year, regionCode, localityCode};
  {
    const std::lock_guard lock(mutex_);
    if (!folder_) folder_ = repository.baseDirectory();
    if (*folder_ != repository.baseDirectory()) return repository.getRulePack(year, regionCode, localityCode);
    if (const auto found = packs_.find(key); found != packs_.end()) return found->second;
  }
  // Read outside the lock, which the repository takes its own for.
  std::shared_ptr<const TaxRulePack> original = repository.getRulePack(year, regionCode, localityCode);
  const std::lock_guard lock(mutex_);
  auto copy = copies_.find(original.get());
  if (copy == copies_.end()) {
    auto own = std::make_shared<const TaxRulePack>(original->withOwnRuleObjects());
    copy = copies_.emplace(original.get(), Copy{original, std::move(own)}).first;
  }
  return packs_.try_emplace(std::move(key), copy->second.copy).first->second;
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::projected(const std::shared_ptr<const TaxRulePack>& pack,
                                                                    int64_t targetYear, double inflationFactor) {
  if (pack->year >= targetYear || !pack->unindexed->futureYearProjection)
    return projectTaxRulePack(pack, targetYear, inflationFactor);
  const Key key{pack.get(), targetYear, std::bit_cast<uint64_t>(inflationFactor)};
  std::shared_ptr<const TaxRulePack> first;
  bool full = false;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second.projection;
    if (const auto found = firstProjections_.find({pack.get(), targetYear}); found != firstProjections_.end()) {
      first = found->second.projection;
    }
    full = kept_.size() >= capacity_;
  }
  // Projected outside the lock: another thread may project the same pack meanwhile, and the
  // first one kept wins; both projections are equal.
  std::shared_ptr<const TaxRulePack> projection =
      first ? reindexTaxRulePack(*first, pack, inflationFactor) : projectTaxRulePack(pack, targetYear, inflationFactor);
  // Nothing more to keep, and what is kept only grows: runs whose inflation differs each time
  // take the lock once per projection, not twice.
  if (first && full) return projection;
  const std::lock_guard lock(mutex_);
  firstProjections_.try_emplace({pack.get(), targetYear}, Kept{pack, projection});
  if (kept_.size() >= capacity_) return projection;
  return kept_.try_emplace(key, Kept{pack, std::move(projection)}).first->second.projection;
}

}  // namespace kestrova::engine
