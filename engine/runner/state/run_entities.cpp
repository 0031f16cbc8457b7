/*
 * Keeps a run's entries as unchanged entities beside tables of their current values, joining the
 * two when an entity is asked for. order_ lists the shown handles and positions_ is its inverse,
 * so each method that changes one brings the other into step before it returns. Removing or hiding
 * an entry leaves its numbers in the tables; holds() goes by positions_ alone.
 */
#include "engine/runner/state/run_entities.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/base/errors.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/debt.h"

namespace kestrova::engine {

RunEntities::RunEntities() : ownNumbering_(std::make_shared<EntityHandles>()) {
  // Both pointers share one numbering, so ids added through ownNumbering() show up in handles() at
  // once.
  handles_ = ownNumbering_;
}

RunEntities::RunEntities(const EntityHandles& numbering)
    : ownNumbering_(std::make_shared<EntityHandles>(EntityHandles::extending(numbering))) {
  handles_ = ownNumbering_;
}

std::optional<EntityHandle> RunEntities::cashHandleAt(EntityHandle handle) const {
  // holds() comes first because fields() indexes and dereferences without a check.
  const auto* holding = holds(handle) ? dynCast<BasicEntity>(&fields(handle)) : nullptr;
  if (holding == nullptr || holding->entityType() != EntityType::cash) return std::nullopt;
  return handle;
}

EntityPtr RunEntities::entity(EntityHandle handle) const {
  const EntityPtr& entered = fields_[handle];
  // A null entity is returned as it is, and this test also keeps holdsEnteredValues() from
  // dereferencing it. Unchanged values cost no clone: the caller shares the entered entity.
  if (entered == nullptr || holdsEnteredValues(handle)) return entered;
  std::shared_ptr<Entity> current = entered->clone();
  current->value = values_[handle];
  current->inflationAdjustedValue = adjustedValues_[handle];
  if (current->kind() == EntityKind::asset) {
    auto& asset = static_cast<Asset&>(*current);
    asset.currentValue = marketValues_[handle];
    asset.loanBalance = balancesOwed_[handle];
  } else if (current->kind() == EntityKind::debt) {
    static_cast<Debt&>(*current).currentBalance = balancesOwed_[handle];
  }
  return current;
}

bool RunEntities::holdsEnteredValues(EntityHandle handle) const {
  // Bit for bit: a value of -0 or a NaN of other bits is not the entered one.
  const auto same = [](double left, double right) {
    return std::bit_cast<uint64_t>(left) == std::bit_cast<uint64_t>(right);
  };
  const Entity& entered = *fields_[handle];
  if (!same(values_[handle], entered.value) || !same(adjustedValues_[handle], entered.inflationAdjustedValue)) {
    return false;
  }
  if (const auto* asset = dynCast<Asset>(&entered)) {
    return same(marketValues_[handle], asset->currentValue) && same(balancesOwed_[handle], asset->loanBalance);
  }
  if (const auto* debt = dynCast<Debt>(&entered)) return same(balancesOwed_[handle], debt->currentBalance);
  return true;
}

EntityHandle RunEntities::insertOrAssign(EntityHandle handle, EntityPtr entity) {
  growTo(fields_, handle);
  growTo(values_, handle);
  growTo(adjustedValues_, handle);
  growTo(balancesOwed_, handle);
  growTo(marketValues_, handle);
  if (handle >= positions_.size()) positions_.resize(static_cast<size_t>(handle) + 1, absent);
  // Taken only after the tables have grown, since a resize would leave the reference dangling.
  EntityPtr& stored = fields_[handle];
  // A new handle goes to the end. One already entered keeps its place, and the revision changes
  // only if the kind or type differs or either entity is null.
  if (positions_[handle] == absent) {
    positions_[handle] = order_.size();
    order_.push_back(handle);
    bumpRevision();
  } else if (stored == nullptr || entity == nullptr || stored->kind() != entity->kind() ||
             stored->entityType() != entity->entityType()) {
    bumpRevision();
  }
  // The slot may still hold an erased entry's value, which storeValue() takes out of the count:
  // after erasing a -5, entering 10 lowers valuesBelowZero_ from 1 to 0.
  storeValue(handle, entity ? entity->value : 0);
  adjustedValues_[handle] = entity ? entity->inflationAdjustedValue : 0;
  const auto* asset = dynCast<Asset>(entity.get());
  const auto* debt = dynCast<Debt>(entity.get());
  balancesOwed_[handle] = asset != nullptr ? asset->loanBalance : debt != nullptr ? debt->currentBalance : 0;
  marketValues_[handle] = asset != nullptr ? asset->currentValue : 0;
  // Moved last, because the lines above still read through `entity`.
  stored = std::move(entity);
  return handle;
}

bool RunEntities::erase(EntityHandle handle) {
  if (!holds(handle)) return false;
  const size_t position = positions_[handle];
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
  positions_[handle] = absent;
  fields_[handle] = nullptr;
  // Only later entries shift: erasing 7 from [4, 7, 9] leaves [4, 9], and 9 moves from position 2
  // to 1.
  renumberFrom(position);
  bumpRevision();
  return true;
}

void RunEntities::clear() {
  for (const EntityHandle handle : order_) {
    positions_[handle] = absent;
    fields_[handle] = nullptr;
  }
  order_.clear();
  bumpRevision();
}

std::vector<EntityHandle> RunEntities::showOnly(const std::vector<EntityHandle>& kept) {
  std::vector<EntityHandle> fullOrder = order_;
  // Hidden entries lose only their position; their entities and values stay for showAgain().
  for (const EntityHandle handle : order_) positions_[handle] = absent;
  order_ = kept;
  renumberFrom(0);
  bumpRevision();
  return fullOrder;
}

void RunEntities::showAgain(std::vector<EntityHandle> fullOrder) {
  const std::vector<EntityHandle> shown = std::exchange(order_, std::move(fullOrder));
  // Cleared before renumbering, so that a shown handle still absent afterwards is one the full
  // order lacks. With full order [1, 2, 3] and shown [2, 5], only 5 is appended, giving [1, 2, 3,
  // 5].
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
  // Passes the table's value, as the one inside fields() may be out of date.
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
