/*
 * Serves rule packs from copies kept per object and carries them into later years. An ask goes
 * through keptPack() to find the copy, then through projected(), which looks for the exact factor,
 * next for an earlier projection into the same year to reindex, and projects from scratch as a
 * last resort. One mutex guards the maps, but repository reads and projections run outside it, so
 * results are looked up again or inserted with try_emplace once it is retaken.
 */
#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <atomic>
#include <bit>
#include <functional>
#include <utility>

#include "engine/base/hash_combine.h"
#include "engine/tax/rules/tax_rule_pack_projector.h"

namespace kestrova::engine {

// Covers the same three fields as Key's equality; a field added to one belongs in the other.
size_t ProjectedTaxRulePacks::KeyHash::operator()(const Key& key) const {
  return hashCombine(hashCombine(std::hash<const TaxRulePack*>{}(key.pack), std::hash<int64_t>{}(key.targetYear)),
                     std::hash<uint64_t>{}(key.factorBits));
}

ProjectedTaxRulePacks::ProjectedTaxRulePacks(size_t capacity) : capacity_(capacity) {}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::rulePack(const TaxRulePackRepository& repository,
                                                                   int64_t year,
                                                                   const std::optional<std::string>& regionCode,
                                                                   const std::optional<std::string>& localityCode) {
  const PackKey key{year, regionCode, localityCode};
  if (const auto* kept = keptPack(repository, key)) return *kept;
  return repository.getRulePack(year, regionCode, localityCode);
}

const std::shared_ptr<const TaxRulePack>* ProjectedTaxRulePacks::keptPack(const TaxRulePackRepository& repository,
                                                                          const PackKey& key) {
  const auto& [year, regionCode, localityCode] = key;
  {
    const std::lock_guard lock(mutex_);
    // The first ask settles the folder for the life of the object, even if the read that follows
    // throws.
    if (!folder_) folder_ = repository.baseDirectory();
    if (*folder_ != repository.baseDirectory()) return nullptr;
    // The pointer stays good after the lock is released: std::map does not move its entries when
    // others are added, and none is erased here.
    if (const auto found = packs_.find(key); found != packs_.end()) return &found->second;
  }
  // Read outside the lock, which the repository takes its own for.
  std::shared_ptr<const TaxRulePack> original = repository.getRulePack(year, regionCode, localityCode);
  const std::lock_guard lock(mutex_);
  // Looked up by the repository's object, not by the key: with 2025 as the newest file, asks for
  // 2025 and 2040 get the same original and must share one copy. The entry holds the original too,
  // so its address cannot be reused by another pack.
  auto copy = copies_.find(original.get());
  if (copy == copies_.end()) {
    auto own = std::make_shared<const TaxRulePack>(original->withOwnRuleObjects());
    copy = copies_.emplace(original.get(), Copy{original, std::move(own)}).first;
  }
  // If another thread added the key in the meantime, its entry stays and is returned.
  return &packs_.try_emplace(key, copy->second.copy).first->second;
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::projected(const std::shared_ptr<const TaxRulePack>& pack,
                                                                    int64_t targetYear, double inflationFactor) {
  return projected(pack, targetYear, inflationFactor, TaxFilingStatusSet::all());
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::rulePackInYear(const TaxRulePackRepository& repository,
                                                                         int64_t year,
                                                                         const std::optional<std::string>& regionCode,
                                                                         const std::optional<std::string>& localityCode,
                                                                         FunctionRef<double(int64_t)> factorFrom,
                                                                         TaxFilingStatusSet statuses) {
  const std::shared_ptr<const TaxRulePack>* kept = keptPack(repository, PackKey{year, regionCode, localityCode});
  std::shared_ptr<const TaxRulePack> unkept;
  if (!kept) {
    unkept = repository.getRulePack(year, regionCode, localityCode);
    // Lets both cases go on through one pointer without copying the kept shared_ptr, which would
    // touch its reference count.
    kept = &unkept;
  }
  const std::shared_ptr<const TaxRulePack>& pack = *kept;
  // `factorFrom` is not called when the pack already fits the year or has no projection rules. A
  // 2025 pack asked for 2027 calls it with 2025.
  if (pack->year >= year || !pack->unindexed->futureYearProjection) return pack;
  return projected(pack, year, factorFrom(pack->year), statuses);
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::projected(const std::shared_ptr<const TaxRulePack>& pack,
                                                                    int64_t targetYear, double inflationFactor,
                                                                    TaxFilingStatusSet statuses) {
  // Nothing to carry forward, so the call takes no room among the kept projections.
  if (pack->year >= targetYear || !pack->unindexed->futureYearProjection)
    return projectTaxRulePack(pack, targetYear, inflationFactor);
  const Key key{pack.get(), targetYear, std::bit_cast<uint64_t>(inflationFactor)};
  // Once full, what is kept no longer changes and is read without the lock.
  if (keptFull_.load(std::memory_order_acquire)) {
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second.projection;
  }
  const TaxRulePack* first = nullptr;
  bool full = false;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second.projection;
    if (const auto found = firstProjections_.find({pack.get(), targetYear}); found != firstProjections_.end()) {
      // A raw pointer is enough beyond the lock, because entries of `firstProjections_` are
      // neither replaced nor erased and own their projection.
      first = found->second.projection.get();
    }
    // Also decides the statuses below: while there is room the result may be kept for other
    // readers, so it must cover every status. With a capacity of 1, 2027 at 1.05 is kept, and a
    // later 1.1 is reindexed for the asker's statuses alone.
    full = kept_.size() >= capacity_;
    if (full) keptFull_.store(true, std::memory_order_release);
  }
  // Projected outside the lock: another thread may project the same pack meanwhile, and the
  // first one kept wins; both projections are equal.
  std::shared_ptr<const TaxRulePack> projection =
      first ? reindexTaxRulePack(*first, pack, inflationFactor, full ? statuses : TaxFilingStatusSet::all())
            : projectTaxRulePack(pack, targetYear, inflationFactor);
  // Nothing more to keep, and what is kept only grows: runs whose inflation differs each time
  // take the lock once per projection, not twice.
  if (first && full) return projection;
  const std::lock_guard lock(mutex_);
  // Stored even when `kept_` is full, so that later factors for this pack and year can reindex it
  // instead of projecting anew.
  firstProjections_.try_emplace({pack.get(), targetYear}, Kept{pack, projection});
  // Checked again because other threads may have filled the last places while the lock was
  // released.
  if (kept_.size() >= capacity_) return projection;
  // When another thread kept this key first, its projection is returned and the one made here is
  // dropped, so callers share one object.
  return kept_.try_emplace(key, Kept{pack, std::move(projection)}).first->second.projection;
}

}  // namespace kestrova::engine
