/*
 * Narrows the run's entities to one account's for as long as the object lives; the destructor
 * hands the map that was set aside back to the state, which must therefore outlive the object.
 */
#include "engine/runner/account_entities_in_view.h"

#include <utility>

#include "engine/runner/entity_bookkeeping.h"

namespace kestrova::engine {

AccountEntitiesInView::AccountEntitiesInView(RunContext& run, RunState& state, const std::string& accountId)
    : state_(state) {
  std::vector<EntityHandle> accountEntities;
  // Handles are gathered first, while the whole run is still in view.
  for (const EntityHandle handle : state.entities.inOrder()) {
    if (isHeldInAccount(run, state.entities.fields(handle), accountId)) accountEntities.push_back(handle);
  }
  runEntities_ = state_.entities.showOnly(accountEntities);
}

AccountEntitiesInView::~AccountEntitiesInView() {
  state_.entities.showAgain(std::move(runEntities_));
}

double AccountEntitiesInView::balance() const {
  double total = 0.0;
  for (const EntityHandle handle : state_.entities.inOrder()) total += state_.entities.value(handle);
  return total;
}

}  // namespace kestrova::engine
