#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/runner/run_state.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"
#include "engine/state/income.h"

// Selling holdings in a run's state and the entities a sale derives, shared by withdrawals, the
// cash policy and the tax funding.

namespace kestrova::engine {

// What one sale realised: the proceeds and the gain over the cost basis sold, split into its
// short- and long-term parts.
struct HoldingSale {
  double proceeds = 0;
  double shortTermGain = 0;
  double longTermGain = 0;
};

// A one-time income of `amount` drawn out of `source` at `time`, as a distribution out of a
// tax-deferred account is reported.
std::shared_ptr<const Income> distributionIncome(const EntityPtr& source, std::string id, std::string name,
                                                 double amount, const DateTime& time, std::string sourceName);

// The entities a sale of `holding` derives: the cash it raised, and its short- or long-term gain
// (a loss is negative).
BasicEntity saleCashEntity(const EntityPtr& holding, double proceeds);
BasicEntity realisedGainEntity(const EntityPtr& holding, double gain, bool shortTerm);

// Sells up to `amount` of `holding`, never more than its value, in the maps of `state`: lowers its
// value and cost basis and, when `usesLedger`, takes the proceeds out of its holding-period
// ledger, long-term value first. A holding sold without its ledger counts as held long-term.
// Books nothing; a sale of 0.01 or less does not happen.
HoldingSale sellFromHolding(RunState& state, EntityPtr holding, const DateTime& time, double amount, bool usesLedger);

// Sells `candidates` kind by kind in `sellOrder`, each kind in proportion to the values the
// candidates held when listed, until `remaining` is `stopAt` or less. `sell` sells up to an amount
// of a holding as `entities` now holds it and returns the proceeds, which lower `remaining`.
void sellByKindInProportion(const OrderedMap<std::string, EntityPtr>& entities,
                            const std::vector<EntityPtr>& candidates, const std::vector<EntityType>& sellOrder,
                            double& remaining, double stopAt,
                            const std::function<double(const EntityPtr& holding, double amount)>& sell);

}  // namespace kestrova::engine
