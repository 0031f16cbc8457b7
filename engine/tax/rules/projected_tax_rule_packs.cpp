#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <atomic>
#include <bit>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/hash_combine.h"
#include "engine/tax/rules/tax_rule_pack_projector.h"

namespace kestrova::engine {

struct ProjectedTaxRulePacks::ThreadView {
  // The kept copy of the pack asked for by these codes in a year.
  struct SeenPack {
    std::optional<std::string> regionCode;
    std::optional<std::string> localityCode;
    const std::shared_ptr<const TaxRulePack>* pack;
  };
  // The first projection of a pack into a year.
  struct SeenProjection {
    const TaxRulePack* source;
    const TaxRulePack* projection;
  };

  uint64_t owner = 0;
  // Seen full under the lock: `kept_` no longer changes and is read without it.
  bool keptFull = false;
  // By year, then in a short list: a run asks for a pack or two a year, and a map keyed by the
  // codes too would compare them at every node.
  std::unordered_map<int64_t, std::vector<SeenPack>> packs;
  std::unordered_map<int64_t, std::vector<SeenProjection>> firstProjections;
};

namespace {

std::atomic<uint64_t> lastSerial{0};

// The first entry of `year` in `byYear` that `matches`, or null.
template <typename Seen, typename Matches>
const Seen* findSeen(const std::unordered_map<int64_t, std::vector<Seen>>& byYear, int64_t year, Matches matches) {
  const auto found = byYear.find(year);
  if (found == byYear.end()) return nullptr;
  for (const Seen& seen : found->second) {
    if (matches(seen)) return &seen;
  }
  return nullptr;
}

}  // namespace

size_t ProjectedTaxRulePacks::KeyHash::operator()(const Key& key) const {
  return hashCombine(hashCombine(std::hash<const TaxRulePack*>{}(key.pack), std::hash<int64_t>{}(key.targetYear)),
                     std::hash<uint64_t>{}(key.factorBits));
}

ProjectedTaxRulePacks::ProjectedTaxRulePacks(size_t capacity) : serial_(++lastSerial), capacity_(capacity) {}

ProjectedTaxRulePacks::ThreadView& ProjectedTaxRulePacks::viewOfThisThread() const {
  thread_local ThreadView view;
  if (view.owner != serial_) view = ThreadView{.owner = serial_};
  return view;
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::rulePack(const TaxRulePackRepository& repository,
                                                                   int64_t year,
                                                                   const std::optional<std::string>& regionCode,
                                                                   const std::optional<std::string>& localityCode) {
  const PackKey key{year, regionCode, localityCode};
  if (const auto* kept = keptPack(repository, key, viewOfThisThread())) return *kept;
  return repository.getRulePack(year, regionCode, localityCode);
}

const std::shared_ptr<const TaxRulePack>* ProjectedTaxRulePacks::keptPack(const TaxRulePackRepository& repository,
                                                                          const PackKey& key, ThreadView& view) {
  const auto& [year, regionCode, localityCode] = key;
  // The folder is set before the first pack is kept and never changes after.
  if (!view.packs.empty() && *folder_ == repository.baseDirectory()) {
    const auto* seen = findSeen(view.packs, year, [&](const ThreadView::SeenPack& pack) {
      return pack.regionCode == regionCode && pack.localityCode == localityCode;
    });
    if (seen) return seen->pack;
  }
  const auto see = [&](const std::shared_ptr<const TaxRulePack>& pack) {
    view.packs[year].push_back({regionCode, localityCode, &pack});
    return &pack;
  };
  {
    const std::lock_guard lock(mutex_);
    if (!folder_) folder_ = repository.baseDirectory();
    if (*folder_ != repository.baseDirectory()) return nullptr;
    if (const auto found = packs_.find(key); found != packs_.end()) return see(found->second);
  }
  // Read outside the lock, which the repository takes its own for.
  std::shared_ptr<const TaxRulePack> original = repository.getRulePack(year, regionCode, localityCode);
  const std::lock_guard lock(mutex_);
  auto copy = copies_.find(original.get());
  if (copy == copies_.end()) {
    auto own = std::make_shared<const TaxRulePack>(original->withOwnRuleObjects());
    copy = copies_.emplace(original.get(), Copy{original, std::move(own)}).first;
  }
  return see(packs_.try_emplace(key, copy->second.copy).first->second);
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::projected(const std::shared_ptr<const TaxRulePack>& pack,
                                                                    int64_t targetYear, double inflationFactor) {
  return projected(pack, targetYear, inflationFactor, viewOfThisThread(), TaxFilingStatusSet::all());
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::rulePackInYear(const TaxRulePackRepository& repository,
                                                                         int64_t year,
                                                                         const std::optional<std::string>& regionCode,
                                                                         const std::optional<std::string>& localityCode,
                                                                         FunctionRef<double(int64_t)> factorFrom,
                                                                         TaxFilingStatusSet statuses) {
  ThreadView& view = viewOfThisThread();
  const std::shared_ptr<const TaxRulePack>* kept = keptPack(repository, PackKey{year, regionCode, localityCode}, view);
  std::shared_ptr<const TaxRulePack> unkept;
  if (!kept) {
    unkept = repository.getRulePack(year, regionCode, localityCode);
    kept = &unkept;
  }
  const std::shared_ptr<const TaxRulePack>& pack = *kept;
  if (pack->year >= year || !pack->unindexed->futureYearProjection) return pack;
  return projected(pack, year, factorFrom(pack->year), view, statuses);
}

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::projected(const std::shared_ptr<const TaxRulePack>& pack,
                                                                    int64_t targetYear, double inflationFactor,
                                                                    ThreadView& view, TaxFilingStatusSet statuses) {
  if (pack->year >= targetYear || !pack->unindexed->futureYearProjection)
    return projectTaxRulePack(pack, targetYear, inflationFactor);
  const Key key{pack.get(), targetYear, std::bit_cast<uint64_t>(inflationFactor)};
  const auto ofPack = [&](const ThreadView::SeenProjection& first) { return first.source == pack.get(); };
  if (view.keptFull) {
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second.projection;
    if (const auto* seen = findSeen(view.firstProjections, targetYear, ofPack)) {
      return reindexTaxRulePack(*seen->projection, pack, inflationFactor, statuses);
    }
  }
  const TaxRulePack* first = nullptr;
  bool full = false;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second.projection;
    if (const auto found = firstProjections_.find({pack.get(), targetYear}); found != firstProjections_.end()) {
      first = found->second.projection.get();
      if (!findSeen(view.firstProjections, targetYear, ofPack))
        view.firstProjections[targetYear].push_back({pack.get(), first});
    }
    full = kept_.size() >= capacity_;
    view.keptFull = full;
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
  firstProjections_.try_emplace({pack.get(), targetYear}, Kept{pack, projection});
  if (kept_.size() >= capacity_) return projection;
  return kept_.try_emplace(key, Kept{pack, std::move(projection)}).first->second.projection;
}

}  // namespace kestrova::engine
