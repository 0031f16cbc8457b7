/*
 * Narrows a state's entities to one account for as long as the object lives. What showOnly returns
 * is kept and given back by the destructor, so the state must outlive the object.
 */
#include "engine/runner/run/account_entities_in_view.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runner/run/run_context.h"
#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

AccountEntitiesInView::AccountEntitiesInView(RunContext& run, RunState& state, const NumberedAccount& account)
    : state_(state) {
  // The run's answers by handle, as isHeldInAccount finds them, hash no id.
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  // Collected before showOnly is called, since that changes the order the loop walks.
  std::vector<EntityHandle> accountEntities;
  for (const EntityHandle handle : state.entities.inOrder()) {
    if (accounts.isHeldIn(handle, account)) accountEntities.push_back(handle);
  }
  runEntities_ = state_.entities.showOnly(accountEntities);
}

AccountEntitiesInView::~AccountEntitiesInView() {
  state_.entities.showAgain(std::move(runEntities_));
}

double AccountEntitiesInView::balance() const {
  double total = 0.0;
  // Only the account's entities are in view, so no account test is needed; an account without
  // entities gives 0.
  for (const EntityHandle handle : state_.entities.inOrder()) total += state_.entities.value(handle);
  return total;
}

}  // namespace kestrova::engine
