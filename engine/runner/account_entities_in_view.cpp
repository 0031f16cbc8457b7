#include "engine/runner/account_entities_in_view.h"

#include <utility>

#include "engine/runner/entity_bookkeeping.h"

namespace kestrova::engine {

AccountEntitiesInView::AccountEntitiesInView(RunContext& run, RunState& state, const std::string& accountId)
    : state_(state) {
  OrderedMap<std::string, EntityPtr> accountEntities;
  for (const auto& [id, entity] : state.entitiesById) {
    if (isHeldInAccount(run, *entity, accountId)) accountEntities.insertOrAssign(id, entity);
  }
  std::swap(state_.entitiesById, accountEntities);
  runEntities_ = std::move(accountEntities);
}

AccountEntitiesInView::~AccountEntitiesInView() {
  std::swap(state_.entitiesById, runEntities_);
  for (const auto& [id, entity] : runEntities_) state_.entitiesById.insertOrAssign(id, entity);
}

double AccountEntitiesInView::balance() const {
  double total = 0.0;
  for (const auto& [id, entity] : state_.entitiesById) total += entity->value;
  return total;
}

}  // namespace kestrova::engine
