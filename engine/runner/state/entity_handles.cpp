#include "engine/runner/state/entity_handles.h"

#include <utility>

#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/runner/state/dividend_payout_cash.h"
#include "engine/runner/state/income_cash_pool.h"

namespace kestrova::engine {

void SetUpEntityHandles::add(const EntityPtr& entity) {
  const EntityHandle handle = addId(entity->id);
  if (byAddress_.try_emplace(entity.get(), handle).second) kept_.push_back(entity);
}

EntityHandle SetUpEntityHandles::addId(const std::string& id) {
  const auto [found, added] = byId_.try_emplace(id, static_cast<EntityHandle>(ids_.size()));
  if (added) ids_.push_back(id);
  return found->second;
}

void SetUpEntityHandles::addRunMadeIds() {
  incomeCashPool_ = addId(incomeCashPoolId);
  dividendCashByHolding_.assign(ids_.size(), noNumber);
  // The holdings in the order they were added; an id added twice pays into one cash.
  for (const EntityPtr& entity : kept_) {
    if (basicEntityOfType(entity.get(), EntityType::stock) == nullptr) continue;
    const EntityHandle holding = byId_.at(entity->id);
    if (dividendCashByHolding_[holding] != noNumber) continue;
    dividendCashByHolding_[holding] = addId(dividendPayoutCashId(*entity));
  }
}

std::optional<EntityHandle> SetUpEntityHandles::find(const std::string& id) const {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return std::nullopt;
  return found->second;
}

SetUpHandle SetUpEntityHandles::setUpHandleOf(const std::string& id) const {
  const std::optional<EntityHandle> handle = find(id);
  return handle ? SetUpHandle{.setUp = this, .handle = *handle} : SetUpHandle{};
}

std::optional<EntityHandle> SetUpEntityHandles::findEntity(const Entity* entity) const {
  const auto found = byAddress_.find(entity);
  if (found == byAddress_.end()) return std::nullopt;
  return found->second;
}

EntityHandles::EntityHandles(std::shared_ptr<const SetUpEntityHandles> setUp)
    : setUp_(std::move(setUp)), setUpSize_(setUp_ ? setUp_->size() : 0) {}

EntityHandle EntityHandles::intern(const std::string& id) {
  if (setUp_) {
    if (const std::optional<EntityHandle> known = setUp_->find(id)) return *known;
  }
  const auto [found, added] = byId_.try_emplace(id, static_cast<EntityHandle>(size()));
  if (added) ids_.push_back(id);
  return found->second;
}

std::optional<EntityHandle> EntityHandles::find(const std::string& id) const {
  if (setUp_) {
    if (const std::optional<EntityHandle> known = setUp_->find(id)) return known;
  }
  const auto found = byId_.find(id);
  if (found == byId_.end()) return std::nullopt;
  return found->second;
}

EntityHandle EntityHandles::ofEntity(const EntityPtr& entity) {
  if (setUp_) {
    if (const std::optional<EntityHandle> known = setUp_->findEntity(entity.get())) return *known;
  }
  return intern(entity->id);
}

std::optional<EntityHandle> EntityHandles::findEntity(const EntityPtr& entity) const {
  if (setUp_) {
    if (const std::optional<EntityHandle> known = setUp_->findEntity(entity.get())) return known;
  }
  return find(entity->id);
}

EntityHandle EntityHandles::incomeCashPool() {
  if (setUp_ && setUp_->incomeCashPool()) return *setUp_->incomeCashPool();
  return intern(incomeCashPoolId);
}

EntityHandle EntityHandles::dividendCash(EntityHandle holding, const std::string& payoutId) {
  if (setUp_) {
    if (const std::optional<EntityHandle> known = setUp_->dividendCashOf(holding)) return *known;
  }
  return intern(payoutId);
}

std::optional<EntityHandle> EntityHandles::findIncomeCashPool() const {
  if (setUp_ && setUp_->incomeCashPool()) return setUp_->incomeCashPool();
  return find(incomeCashPoolId);
}

const std::string& EntityHandles::id(EntityHandle handle) const {
  return handle < setUpSize_ ? setUp_->id(handle) : ids_[handle - setUpSize_];
}

}  // namespace kestrova::engine
