#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/run_state.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"
#include "engine/state/income.h"

namespace kestrova::engine {

class RunContext;

// How a draw out of a tax-deferred account is named and reported as income.
struct DistributionLabels {
  // The first words of the distribution income's name.
  std::string label = "Tax-Deferred Distribution";
  // The income's source name, also part of its id.
  std::string sourceName = "taxDeferredWithdrawal";
};

struct WithdrawalOptions {
  // Draws from retirement accounts whatever their owners' ages.
  bool bypassRetirementAgeGate = false;
  DistributionLabels distribution;
  // Reports distributions and realised gains to the year's tax processor.
  bool recordTaxEffects = true;
  // Keeps sale cash, realised gains and distribution incomes among the period's derived entities.
  bool retainPeriodDerived = true;
  // Adds each amount drawn under the name of its withdrawal bucket.
  OrderedMap<std::string, double>* withdrawalAccumulator = nullptr;
};

// Takes `amount` out of the household's money in `state` under `rule`: cash first, then sales of
// holdings, within the policy's cash floors and around retirement accounts the early-withdrawal
// gate keeps closed. Changes the entities, cost basis and holding ledgers in place and keeps
// what it changed when it fails. Throws InsufficientFundsError when more than 0.01 is left
// unfunded. A caller that draws on one account only swaps that account's entities into `state`.
void deductByPolicy(RunContext& run, RunState& state, const DateTime& time, double amount,
                    const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule,
                    const WithdrawalOptions& options = {});

// Sells up to `amount` of `holding` at `time` and returns the proceeds, which go to no cash
// entity: lowers its value, cost basis and holding-period ledger, and books the realised short-
// and long-term gains and, from a tax-deferred account, the distribution.
double sellSingleEntity(RunContext& run, RunState& state, const EntityPtr& holding, const DateTime& time,
                        double amount, bool recordTaxEffects, bool retainPeriodDerived,
                        const DistributionLabels& distribution = {});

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
