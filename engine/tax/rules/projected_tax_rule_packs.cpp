#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <bit>

#include "engine/tax/rules/tax_rule_pack_projector.h"

namespace kestrova::engine {

std::shared_ptr<const TaxRulePack> ProjectedTaxRulePacks::projected(const std::shared_ptr<const TaxRulePack>& pack,
                                                                    int64_t targetYear, double inflationFactor) {
  const Key key{pack.get(), targetYear, std::bit_cast<uint64_t>(inflationFactor)};
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) return found->second.projection;
  }
  // Projected outside the lock: another thread may project the same pack meanwhile, and the
  // first one kept wins; both projections are equal.
  std::shared_ptr<const TaxRulePack> projection = projectTaxRulePack(pack, targetYear, inflationFactor);
  const std::lock_guard lock(mutex_);
  if (kept_.size() >= capacity_) return projection;
  return kept_.try_emplace(key, Kept{pack, std::move(projection)}).first->second.projection;
}

}  // namespace kestrova::engine
