/*
 * Moves cash into the purchase targets whose holdings the run still has, and works out how much
 * cash may leave a source. A transfer narrows the targets to the present ones, debits the source,
 * splits the amount by weight and hands back what no target took. The split changes values, cost
 * basis and lots in the shared RunState together, so a later sale finds them in step. The transfer
 * checks no floor or reserve itself: a caller asks for the available cash and the tax reserve
 * first and passes an amount within them.
 */
#include "engine/runner/events/cash_investment.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/state/cash_availability.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// Amounts within a cent of zero are not moved.
constexpr double tolerance = 0.01;

// The target's holding must still be in the run, because the handle is read out of the optional
// without a check. investIntoTargets passes that duty on to its own caller.
void addToTarget(RunState& state, const AutoInvestmentTarget& target, const DateTime& time, double share) {
  const EntityHandle handle = *state.entities.heldAt(target.setUpHandle);
  const double oldValue = state.entities.value(handle);
  const bool basic = dynCast<BasicEntity>(&state.entities.fields(handle)) != nullptr;
  const EntityType type = state.entities.fields(handle).entityType();
  state.entities.setValue(handle, oldValue + share);
  // Other kinds of entity take the share as value alone and get no basis or lots.
  if (!basic) return;
  if (type != EntityType::stock && type != EntityType::bond && type != EntityType::cash) return;
  state.entities.costBasisEntry(handle) += share;
  if (type == EntityType::cash) return;
  HoldingPeriodLedger& ledger = state.entities.ledgerEntry(handle);
  ledger.matureUntil(time);
  ledger.addAcquisition(time, time, share);
  // The ledger's total is brought to the holding's new value, so growth without a lot of its own
  // is covered too: 5,000 held plus a share of 600 gives 5,600, of which the new lot is 600.
  ledger.normalizeTo(oldValue + share);
}

}  // namespace

double investIntoTargets(RunState& state, const std::vector<AutoInvestmentTarget>& targets, const DateTime& time,
                         double amount) {
  double totalWeight = 0.0;
  for (const AutoInvestmentTarget& target : targets) totalWeight += target.targetWeight;
  double remaining = amount;
  for (size_t i = 0; i < targets.size(); ++i) {
    const double fraction =
        totalWeight > 0 ? targets[i].targetWeight / totalWeight : 1.0 / static_cast<double>(targets.size());
    // The last target takes whatever is left, so rounding and skipped shares are not lost. With
    // three equal weights and 0.02, the first two shares of about 0.0067 are skipped and the third
    // target gets the full 0.02.
    const double share = std::clamp(i + 1 == targets.size() ? remaining : fraction * amount, 0.0, remaining);
    if (share <= tolerance) continue;
    remaining -= share;
    addToTarget(state, targets[i], time, share);
  }
  return amount - remaining;
}

namespace {

bool isPresent(const RunState& state, const AutoInvestmentTarget& target) {
  return state.entities.heldAt(target.setUpHandle).has_value();
}

// The present ones of `targets`, an account's purchase targets or null, without a copy while the
// run still has every target's holding: then `targets` itself, else `scratch` filled with them.
const std::vector<AutoInvestmentTarget>& presentTargetsIn(const RunState& state,
                                                          const std::vector<AutoInvestmentTarget>* targets,
                                                          std::vector<AutoInvestmentTarget>& scratch) {
  if (targets == nullptr) return scratch;
  const auto present = [&state](const AutoInvestmentTarget& target) { return isPresent(state, target); };
  if (std::ranges::all_of(*targets, present)) return *targets;
  std::ranges::copy_if(*targets, std::back_inserter(scratch), present);
  return scratch;
}

}  // namespace

PresentTargets presentTargets(const RunState& state, const std::vector<AutoInvestmentTarget>* targets) {
  std::vector<AutoInvestmentTarget> present;
  const std::vector<AutoInvestmentTarget>& targetsPresent = presentTargetsIn(state, targets, present);
  // The address tells which list came back: the caller's own can be referred to, while the local
  // one must be moved into the answer before it goes out of scope.
  if (&targetsPresent != &present) return PresentTargets::allOf(targetsPresent);
  return PresentTargets::someOf(std::move(present));
}

bool hasPresentTarget(const RunState& state, const std::vector<AutoInvestmentTarget>& targets) {
  return std::ranges::any_of(targets,
                             [&state](const AutoInvestmentTarget& target) { return isPresent(state, target); });
}

double transferCashToTargets(RunState& state, const std::vector<AutoInvestmentTarget>* targets, const DateTime& time,
                             double amount, EntityHandle source) {
  // The negated comparison turns away a NaN amount as well as a small one.
  if (!(amount > tolerance)) return 0.0;
  std::vector<AutoInvestmentTarget> scratch;
  const std::vector<AutoInvestmentTarget>& present = presentTargetsIn(state, targets, scratch);
  if (present.empty()) return 0.0;
  if (dynCast<BasicEntity>(&state.entities.fields(source)) == nullptr) return 0.0;
  // The whole amount leaves before the split, and the refund below reads the value afresh, so the
  // total still adds up if the source is itself one of the targets.
  state.entities.setValue(source, state.entities.value(source) - amount);

  const double invested = investIntoTargets(state, present, time, amount);
  const double remaining = amount - invested;
  if (remaining > tolerance) state.entities.setValue(source, state.entities.value(source) + remaining);
  return invested;
}

double availableSourceCash(RunContext& run, const RunState& state, EntityHandle source,
                           std::optional<double> minimumTotalCash, double reserve) {
  // The source's account as the withdrawals read it, by handle: sorted once for both.
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  const double floor = run.setup().numberedWithdrawalPolicy().cashFloors().at(accounts.accountPlace(source));
  return availableCashForEntity(floor, minimumTotalCash, state.entities.value(source), totalCashValue(run, state),
                                reserve);
}

double autoInvestmentTaxReserve(RunContext& run, int64_t year) {
  const TaxProcessor& processor = run.taxProcessorManager().forYear(year);
  // A settled year has no tax left to hold cash for, so the estimator is not asked.
  if (processor.isSettled()) return 0.0;
  return run.taxReserveEstimator().reserveFor(processor.taxableBasisTotal(), processor.withholdingTotal());
}

}  // namespace kestrova::engine
