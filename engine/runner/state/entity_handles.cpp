/*
 * Gives each id the next dense number and answers look-ups by id, entity address or number. New
 * numbers come only from addId, which add and addRunMadeIds both go through, so a number is its
 * id's index in ids_. addRunMadeIds walks the entities add has kept, so a stock holding added
 * after it gets no dividend cash. find and findEntity answer a missing number with nullopt, where
 * require, incomeCashPool and dividendCashOf throw.
 */
#include "engine/runner/state/entity_handles.h"

#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/runner/state/dividend_payout_cash.h"
#include "engine/runner/state/income_cash_pool.h"

namespace kestrova::engine {

void throwUnnumberedEntityId(const std::string& id) {
  throw UnnumberedEntityError("The run's set-up gave no number to the entity id " + id);
}

EntityHandles EntityHandles::extending(const EntityHandles& base) {
  EntityHandles extended = base;
  // Replaces the base_ copied from `base`, so keepsNumbersOf accepts the direct base but not that
  // one's own base.
  extended.base_ = &base;
  return extended;
}

EntityHandle EntityHandles::add(const EntityPtr& entity) {
  const EntityHandle handle = addId(entity->id);
  if (byAddress_.try_emplace(entity.get(), handle).second) kept_.push_back(entity);
  return handle;
}

EntityHandle EntityHandles::addId(const std::string& id) {
  // The size is read before ids_ grows, so it is the index the new id lands on; a known id keeps
  // its old number.
  const auto [found, added] = byId_.try_emplace(id, static_cast<EntityHandle>(ids_.size()));
  if (added) {
    ids_.push_back(id);
    // A numbering built without a set-up (a test's) numbers the pool as any other id.
    if (id == incomeCashPoolId) incomeCashPool_ = found->second;
  }
  return found->second;
}

void EntityHandles::addRunMadeIds() {
  addId(incomeCashPoolId);
  // Sized once the pool has its number and before dividend cash is added, so every kept holding
  // has a slot. With ids 0 to 3 and the pool at 4 there are five slots, and new dividend cash from
  // 5 on fails the bounds check in dividendCashOf.
  dividendCashByHolding_.assign(ids_.size(), noNumber);
  // The holdings in the order they were added; an id added twice pays into one cash.
  for (const EntityPtr& entity : kept_) {
    if (basicEntityOfType(entity.get(), EntityType::stock) == nullptr) continue;
    const EntityHandle holding = byId_.at(entity->id);
    if (dividendCashByHolding_[holding] != noNumber) continue;
    dividendCashByHolding_[holding] = addId(dividendPayoutCashId(*entity));
  }
}

std::optional<EntityHandle> EntityHandles::find(const std::string& id) const {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return std::nullopt;
  return found->second;
}

EntityHandle EntityHandles::require(const std::string& id) const {
  if (const std::optional<EntityHandle> handle = find(id)) return *handle;
  throwUnnumberedEntityId(id);
}

SetUpHandle EntityHandles::setUpHandleOf(const std::string& id) const {
  const std::optional<EntityHandle> handle = find(id);
  return handle ? SetUpHandle{.setUp = this, .handle = *handle} : SetUpHandle{};
}

std::optional<EntityHandle> EntityHandles::findEntity(const Entity* entity) const {
  const auto found = byAddress_.find(entity);
  if (found == byAddress_.end()) return std::nullopt;
  return found->second;
}

EntityHandle EntityHandles::incomeCashPool() const {
  if (incomeCashPool_) return *incomeCashPool_;
  throw UnnumberedEntityError("The run's set-up gave no number to the income cash pool");
}

EntityHandle EntityHandles::dividendCashOf(EntityHandle holding) const {
  if (holding < dividendCashByHolding_.size() && dividendCashByHolding_[holding] != noNumber) {
    return dividendCashByHolding_[holding];
  }
  throw UnnumberedEntityError("The run's set-up gave no number to the dividend cash of " + id(holding));
}

}  // namespace kestrova::engine
