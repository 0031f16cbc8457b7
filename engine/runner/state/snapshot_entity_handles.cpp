/*
 * Turns the ids of a snapshot's entities into handles in one pass, failing on an id without a
 * number.
 */
#include "engine/runner/state/snapshot_entity_handles.h"

#include "engine/runner/state/account_tables.h"

namespace kestrova::engine {

SnapshotEntityHandles SnapshotEntityHandles::of(const FinancialSnapshot& snapshot, const EntityHandles& handles) {
  SnapshotEntityHandles numbers;
  forEachSnapshotEntity(snapshot,
                        [&](const EntityPtr& entity) { numbers.entities.push_back(handles.require(entity->id)); });
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    // Added even for an account without holdings, so that list i belongs to the snapshot's account
    // i.
    std::vector<EntityHandle>& holdings = numbers.investmentAccountHoldings.emplace_back();
    for (const EntityPtr& holding : account->entities) holdings.push_back(handles.require(holding->id));
  }
  return numbers;
}

}  // namespace kestrova::engine
