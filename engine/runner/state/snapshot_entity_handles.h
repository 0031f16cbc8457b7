#pragma once

#include <vector>

#include "engine/runner/state/entity_handles.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

// The numbers of one snapshot's entities, so that a run seeds its entries from the snapshot
// without looking an id up: every entity in the order a run enters them (forEachSnapshotEntity's),
// and the holdings of each investment account in the account's order.
struct SnapshotEntityHandles {
  std::vector<EntityHandle> entities;
  std::vector<std::vector<EntityHandle>> investmentAccountHoldings;

  // The numbers `handles` gives `snapshot`'s entities; an UnnumberedEntityError when it gives one
  // none.
  static SnapshotEntityHandles of(const FinancialSnapshot& snapshot, const EntityHandles& handles);
};

}  // namespace kestrova::engine
