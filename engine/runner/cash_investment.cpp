/*
 * Moves cash from one entity into the holdings of an account, and tells how much cash a source can
 * spare. transferCashToAccount debits the source first; investIntoTargets then spreads the amount
 * by weight over the targets the state still holds, and addToTarget raises each value along with
 * its cost basis and lots. Values change through raiseValue, which writes in place where that is
 * allowed and otherwise swaps a changed copy into the slot.
 */
#include "engine/runner/cash_investment.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/runner/cash_availability.h"
#include "engine/runner/cash_value_updates.h"
#include "engine/runner/entity_bookkeeping.h"
#include "engine/runner/run_context.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// Amounts within a cent of zero are not moved.
constexpr double tolerance = 0.01;

EntityPtr withValue(const Entity& entity, double value) {
  // The entity may be shared with other holders of its pointer, so the change goes into a clone
  // and they keep the old value.
  std::shared_ptr<Entity> copy = entity.clone();
  copy->value = value;
  return copy;
}

// Raises the holding's value in place where the run alone holds it: cash by setCashValue's
// rule, a stock or bond that its lean valuation made by that valuation's.
void raiseValue(EntityPtr& slot, double value, PreviewAccrualProfiles* leanProfiles) {
  // `value` is the new total, not the difference, and may also be lower, as when a source is
  // debited.
  const auto* holding = dynCast<BasicEntity>(slot.get());
  if (holding != nullptr && holding->entityType() == EntityType::cash) {
    setCashValue(slot, *holding, value, leanProfiles);
    return;
  }
  // Without lean profiles, or when they offer no writable object for the slot, the holding is
  // replaced by a copy below.
  if (BasicEntity* writable =
          holding != nullptr && leanProfiles != nullptr ? leanProfiles->writableHolding(slot) : nullptr) {
    writable->value = value;
    return;
  }
  slot = withValue(*slot, value);
}

void addToTarget(RunState& state, const std::string& id, const DateTime& time, double share,
                 PreviewAccrualProfiles* leanProfiles) {
  // The handle is used unchecked: the target must be present in the state, which presentTargetsIn
  // sees to for transferCashToAccount.
  const EntityHandle handle = *state.entities.handleOf(id);
  EntityPtr& slot = state.entities.slot(handle);
  // The old value, class and type are read before raiseValue, which may replace the object in the
  // slot.
  const double oldValue = slot->value;
  const bool basic = dynCast<BasicEntity>(slot.get()) != nullptr;
  const EntityType type = slot->entityType();
  raiseValue(slot, oldValue + share, leanProfiles);
  if (!basic) return;
  if (type != EntityType::stock && type != EntityType::bond && type != EntityType::cash) return;
  state.entities.costBasisEntry(handle) += share;
  // Cash has a cost basis but no lots, so its holding periods are not tracked.
  if (type == EntityType::cash) return;
  HoldingPeriodLedger& ledger = state.entities.ledgerEntry(handle);
  // Older lots are matured up to `time` before the new one joins them. The ledger is matched to
  // the holding's new value last, with the new lot included: 1000 plus a share of 200 passes 1200.
  ledger.matureUntil(time);
  ledger.addAcquisition(time, time, share);
  ledger.normalizeTo(oldValue + share);
}

}  // namespace

// `amount` must not be negative, since the clamp below needs an upper bound of at least 0. An
// empty list invests nothing and returns 0.
double investIntoTargets(RunState& state, const std::vector<AutoInvestmentTarget>& targets, const DateTime& time,
                         double amount, PreviewAccrualProfiles* leanProfiles) {
  double totalWeight = 0.0;
  for (const AutoInvestmentTarget& target : targets) totalWeight += target.targetWeight;
  double remaining = amount;
  for (size_t i = 0; i < targets.size(); ++i) {
    // Weights that add up to 0 or less give every target the same fraction.
    const double fraction =
        totalWeight > 0 ? targets[i].targetWeight / totalWeight : 1.0 / static_cast<double>(targets.size());
    // Weights of 3 and 1 split 1000 into 750 and 250. The last target takes whatever remains
    // instead of its own fraction, which absorbs rounding and the shares skipped before it. The
    // clamp keeps a negative weight from taking cash out of a holding.
    const double share = std::clamp(i + 1 == targets.size() ? remaining : fraction * amount, 0.0, remaining);
    if (share <= tolerance) continue;
    remaining -= share;
    addToTarget(state, targets[i].targetEntityId, time, share, leanProfiles);
  }
  return amount - remaining;
}

namespace {

bool isPresent(const RunState& state, const AutoInvestmentTarget& target) {
  return state.entities.contains(target.targetEntityId);
}

// presentTargets without a copy while the run still has every target's holding: then the
// set-up's list itself, else `scratch` filled with the present ones.
const std::vector<AutoInvestmentTarget>& presentTargetsIn(RunContext& run, const RunState& state,
                                                          const std::string& accountId,
                                                          std::vector<AutoInvestmentTarget>& scratch) {
  // `scratch` has to come in empty and outlive the result, which may refer to it. An account
  // without targets gets it back unchanged.
  const std::vector<AutoInvestmentTarget>* targets = run.setup().autoInvestmentTargets().find(accountId);
  if (targets == nullptr) return scratch;
  const auto present = [&state](const AutoInvestmentTarget& target) { return isPresent(state, target); };
  if (std::ranges::all_of(*targets, present)) return *targets;
  std::ranges::copy_if(*targets, std::back_inserter(scratch), present);
  return scratch;
}

}  // namespace

std::vector<AutoInvestmentTarget> presentTargets(RunContext& run, const RunState& state, const std::string& accountId) {
  std::vector<AutoInvestmentTarget> present;
  const std::vector<AutoInvestmentTarget>& targets = presentTargetsIn(run, state, accountId, present);
  // The addresses tell whether the result is the set-up's own list; only then is a copy needed.
  if (&targets != &present) present = targets;
  return present;
}

bool hasPresentTarget(RunContext& run, const RunState& state, const std::string& accountId) {
  const std::vector<AutoInvestmentTarget>* targets = run.setup().autoInvestmentTargets().find(accountId);
  // Stops at the first target found and builds no list.
  return targets != nullptr && std::ranges::any_of(*targets, [&state](const AutoInvestmentTarget& target) {
           return isPresent(state, target);
         });
}

double transferCashToAccount(RunContext& run, RunState& state, const std::string& accountId, const DateTime& time,
                             double amount, const std::string& sourceCashEntityId) {
  if (!(amount > tolerance)) return 0.0;
  std::vector<AutoInvestmentTarget> scratch;
  const std::vector<AutoInvestmentTarget>& targets = presentTargetsIn(run, state, accountId, scratch);
  // This check and the next come before the debit, so each return of 0 here leaves the state
  // unchanged.
  if (targets.empty()) return 0.0;
  EntityPtr* source = state.entities.find(sourceCashEntityId);
  if (source == nullptr || dynCast<BasicEntity>(source->get()) == nullptr) return 0.0;
  PreviewAccrualProfiles* leanProfiles = &run.previewAccrualProfiles();
  // The amount is not compared with the source's value here, so the caller has to keep it within
  // the free cash.
  raiseValue(*source, (*source)->value - amount, leanProfiles);

  const double invested = investIntoTargets(state, targets, time, amount, leanProfiles);
  const double remaining = amount - invested;
  if (remaining > tolerance) {
    EntityPtr& refundTo = *state.entities.find(sourceCashEntityId);
    raiseValue(refundTo, refundTo->value + remaining, leanProfiles);
  }
  return invested;
}

double availableSourceCash(RunContext& run, const RunState& state, const Entity& source,
                           std::optional<double> minimumTotalCash, double reserve) {
  // The source's own value is held against its account's floor, while the minimum and the reserve
  // are held against the cash of the whole household.
  return availableCashForEntity(resolveAccountIdForEntity(run, source),
                                run.setup().withdrawalPolicy().minimumCashByAccountId, minimumTotalCash, source.value,
                                totalCashValue(run, state), reserve);
}

double autoInvestmentTaxReserve(RunContext& run, const DateTime& time) {
  // The tax year is the UTC year: 23:30 on December 31 in a zone five hours behind UTC already
  // belongs to the next one.
  const TaxProcessor& processor = run.taxProcessorManager().forYear(time.toUtc().year());
  if (processor.isSettled()) return 0.0;
  return run.taxReserveEstimator().reserveFor(processor.taxableBasisTotal(), processor.withholdingTotal());
}

const std::vector<std::string>& currentAccountOwnerIds(const RunContext& run, const InvestmentAccount& account) {
  // The result refers either to the run's ownership table or to the account itself, so a caller
  // that keeps it past a change of either needs a copy.
  const std::vector<std::string>* owners = run.accountOwnership().ownerIdsById().find(account.id);
  return owners != nullptr ? *owners : account.ownerIds;
}

}  // namespace kestrova::engine
