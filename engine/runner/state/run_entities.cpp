#include "engine/runner/state/run_entities.h"

#include <optional>
#include <utility>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

RunEntities::RunEntities() : ownNumbering_(std::make_shared<EntityHandles>()) {
  handles_ = ownNumbering_;
}

RunEntities::RunEntities(const EntityHandles& numbering) : ownNumbering_(std::make_shared<EntityHandles>(numbering)) {
  handles_ = ownNumbering_;
}

std::optional<EntityHandle> RunEntities::handleOf(const std::string& id) const {
  const std::optional<EntityHandle> handle = handles_->find(id);
  if (!handle || !holds(*handle)) return std::nullopt;
  return handle;
}

std::optional<EntityHandle> RunEntities::cashHandleOf(const std::string& id) const {
  const std::optional<EntityHandle> handle = handleOf(id);
  return handle ? cashHandleAt(*handle) : std::nullopt;
}

std::optional<EntityHandle> RunEntities::cashHandleAt(EntityHandle handle) const {
  const auto* holding = holds(handle) ? dynCast<BasicEntity>(&fields(handle)) : nullptr;
  if (holding == nullptr || holding->entityType() != EntityType::cash) return std::nullopt;
  return handle;
}

const EntityPtr& RunEntities::entity(EntityHandle handle) const {
  EntityPtr& stored = entities_[handle];
  if (!lagging_[handle]) return stored;
  std::shared_ptr<Entity> current = stored->clone();
  current->value = values_[handle];
  current->inflationAdjustedValue = adjustedValues_[handle];
  stored = std::move(current);
  lagging_[handle] = false;
  madeHere_[handle] = true;
  return stored;
}

const EntityPtr* RunEntities::find(const std::string& id) const {
  const std::optional<EntityHandle> handle = handleOf(id);
  return handle ? &entity(*handle) : nullptr;
}

Entity& RunEntities::writableEntity(EntityHandle handle) {
  EntityPtr& stored = entities_[handle];
  // Only an entity these entries made is not const; one nothing else (a copy either) holds may
  // change.
  if (!madeHere_[handle] || stored.use_count() != 1) {
    stored = stored->clone();
    madeHere_[handle] = true;
  }
  auto& writable = const_cast<Entity&>(*stored);
  writable.value = values_[handle];
  writable.inflationAdjustedValue = adjustedValues_[handle];
  lagging_[handle] = false;
  return writable;
}

EntityHandle RunEntities::insertOrAssign(EntityHandle handle, EntityPtr entity) {
  growTo(entities_, handle);
  growTo(values_, handle);
  growTo(adjustedValues_, handle);
  growTo(lagging_, handle);
  growTo(madeHere_, handle);
  if (handle >= positions_.size()) positions_.resize(static_cast<size_t>(handle) + 1, absent);
  EntityPtr& stored = entities_[handle];
  if (positions_[handle] == absent) {
    positions_[handle] = order_.size();
    order_.push_back(handle);
    bumpRevision();
  } else if (stored == nullptr || entity == nullptr || stored->kind() != entity->kind() ||
             stored->entityType() != entity->entityType()) {
    bumpRevision();
  }
  storeValue(handle, entity ? entity->value : 0);
  adjustedValues_[handle] = entity ? entity->inflationAdjustedValue : 0;
  lagging_[handle] = false;
  madeHere_[handle] = false;
  stored = std::move(entity);
  return handle;
}

bool RunEntities::erase(EntityHandle handle) {
  if (!holds(handle)) return false;
  const size_t position = positions_[handle];
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
  positions_[handle] = absent;
  entities_[handle] = nullptr;
  renumberFrom(position);
  bumpRevision();
  return true;
}

void RunEntities::clear() {
  for (const EntityHandle handle : order_) {
    positions_[handle] = absent;
    entities_[handle] = nullptr;
  }
  order_.clear();
  bumpRevision();
}

std::vector<EntityHandle> RunEntities::showOnly(const std::vector<EntityHandle>& kept) {
  std::vector<EntityHandle> fullOrder = order_;
  for (const EntityHandle handle : order_) positions_[handle] = absent;
  order_ = kept;
  renumberFrom(0);
  bumpRevision();
  return fullOrder;
}

void RunEntities::showAgain(std::vector<EntityHandle> fullOrder) {
  const std::vector<EntityHandle> shown = std::exchange(order_, std::move(fullOrder));
  for (const EntityHandle handle : shown) positions_[handle] = absent;
  renumberFrom(0);
  // Entries entered while hidden follow the full order.
  for (const EntityHandle handle : shown) {
    if (positions_[handle] != absent) continue;
    positions_[handle] = order_.size();
    order_.push_back(handle);
  }
  bumpRevision();
}

void RunEntities::renumberFrom(size_t position) {
  for (; position < order_.size(); ++position) positions_[order_[position]] = position;
}

double RunEntities::netWorth() const {
  double total = 0.0;
  for (const EntityHandle handle : order_) total += netWorthShare(fields(handle), value(handle));
  return total;
}

double RunEntities::inflationAdjustedNetWorth() const {
  double total = 0.0;
  for (const EntityHandle handle : order_) total += netWorthShare(fields(handle), inflationAdjustedValue(handle));
  return total;
}

OrderedMap<std::string, EntityPtr> RunEntities::toMap() const {
  OrderedMap<std::string, EntityPtr> map;
  for (const EntityHandle handle : order_) map.insertOrAssign(id(handle), entity(handle));
  return map;
}

std::vector<std::string> RunEntities::keys() const {
  std::vector<std::string> keys;
  keys.reserve(order_.size());
  for (const EntityHandle handle : order_) keys.push_back(id(handle));
  return keys;
}

}  // namespace kestrova::engine
