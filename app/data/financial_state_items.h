#pragma once

#include <vector>

#include "app/data/financial_snapshot_item_input.h"
#include "app/store/financial_history_tables.h"
#include "engine/base/date_time.h"
#include "engine/state/current_financial_state.h"

// How today's financial state is stored as the items of a snapshot: each account, asset and debt
// of the state's JSON becomes one item that keeps the whole entity object.
namespace kestrova::app {

// The items of `state`: its cash accounts, investment accounts, assets and debts in that order.
// TypeError or FormatError when an entity's "id", "name" or "type" is not a text or its amount
// ("balance", "value" for assets, "currentBalance" for debts) is not a finite number.
std::vector<FinancialSnapshotItemInput> snapshotItemInputs(const engine::CurrentFinancialState& state);

// The state that `items` record, dated `date`. Only the stored entity objects count, not the items'
// values; items of an unknown kind are left out. Throws when an item's metadata is no JSON
// object or the state's reader refuses an entity.
engine::CurrentFinancialState stateFromSnapshotItems(const std::vector<FinancialSnapshotItem>& items,
                                                     const engine::DateTime& date);

}  // namespace kestrova::app
