/*
 * Compares the household's cash with the plan's cash band and acts on the difference, by selling
 * investments into the policy's cash or by investing what lies above the band. Each pass evaluates
 * the band, sells if the phase restores, evaluates again and then invests if the phase handles
 * surplus. Sales and purchases change the RunState directly, while tax gains and contributions are
 * gathered in the effects that the pass returns. Outside settlement, logged sales also record
 * their tax effects in the run; at settlement the caller has the returned effects alone to work
 * from.
 */
#include "engine/runner/events/cash_policy_execution.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/runner/events/annual_contribution_limit.h"
#include "engine/runner/events/cash_investment.h"
#include "engine/runner/events/withdrawal_waterfall.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/numbered_cash_policy.h"
#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {
namespace {

// Amounts within a cent of zero are not acted on.
constexpr double tolerance = 0.01;

// The non-cash holdings of `account`, in the entities' order.
std::vector<EntityHandle> saleHoldings(RunContext& run, const RunState& state, const NumberedAccount& account) {
  // The handles are collected into a list of their own before any sale, so the selling loop does
  // not walk the account index while the entries change.
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  std::vector<EntityHandle> holdings;
  for (const EntityHandle handle : accounts.otherHoldings()) {
    if (accounts.isHeldIn(handle, account)) holdings.push_back(handle);
  }
  return holdings;
}

// The cash entry of the policy's cash id; none unless the entries hold it as cash.
std::optional<EntityHandle> policyCash(const RunState& state, const NumberedCashPolicy& policy) {
  const std::optional<EntityHandle> held = state.entities.heldAt(policy.cash);
  return held ? state.entities.cashHandleAt(*held) : std::nullopt;
}

// Adds the taxes the settlement owes on selling `amount` of `holding`, as estimated before the
// sale changes its basis and lots.
void addSaleEffects(RunContext& run, const RunState& state, EntityHandle handle, const DateTime& time, double amount,
                    CashPolicySettlementEffects& effects) {
  // A tax-deferred sale counts in full, whatever its basis. A sale that is neither deferred nor
  // taxable leaves the effects as they were.
  const TaxTreatment treatment = resolveTaxTreatmentForEntity(run, state.entities.fields(handle));
  if (treatment == TaxTreatment::taxDeferred) {
    effects.taxDeferredAmount += amount;
    return;
  }
  if (treatment != TaxTreatment::taxable) return;
  const double value = state.entities.value(handle);
  const double* basis = state.entities.costBasis(handle);
  // The gain is the sold part of the value above basis. With a value of 3,000, a basis of 1,000
  // and 3,000 sold, it is (1 - 1/3) * 3,000 = 2,000. A missing basis counts as 0, so the whole
  // amount is gain, and a basis above the value gives a negative gain. The test on value avoids a
  // division by zero.
  const double estimatedGain = value > 0 ? (1 - (basis != nullptr ? *basis : 0.0) / value) * amount : 0.0;
  double shortTermShare = 0.0;
  if (const HoldingPeriodLedger* ledger = state.entities.ledger(handle)) {
    // The lots are consumed on a copy, because the real ledger must still hold them when the sale
    // itself runs.
    HoldingPeriodLedger copy = *ledger;
    const HoldingConsumption consumed = copy.consume(time, amount);
    const double held = consumed.shortTermAmount + consumed.longTermAmount;
    // The gain is divided in proportion to the lots used up: if 1,000 of 3,000 is short-term, a
    // gain of 2,000 puts 666.67 there and the rest in long-term. Without lots the share stays 0
    // and all of the gain is long-term.
    if (held > 0) shortTermShare = consumed.shortTermAmount / held * estimatedGain;
  }
  effects.shortTermGain += shortTermShare;
  effects.longTermGain += estimatedGain - shortTermShare;
}

// Sells through the accounts in policy order until the proceeds cover the shortfall. The
// destination is checked before the first sale, but a sale account is checked when its turn comes,
// even if the shortfall has already been met by then.
void restoreMinimum(RunContext& run, RunState& state, const DateTime& time, CashPolicyPhase phase,
                    const CashPolicyBooking& booking, const CashPolicyEvaluation& evaluation,
                    CashPolicySettlementEffects& effects) {
  const NumberedCashPolicy& policy = run.setup().numberedCashPolicy();
  const std::optional<EntityHandle> destination = policyCash(state, policy);
  if (!destination) {
    throw ArgumentError("Cash policy destination is not a cash entity: " + policy.cashEntityId, "cashEntityId");
  }
  const double shortfall = evaluation.shortfall;
  double sold = 0.0;
  for (const NumberedCashPolicy::SaleAccount& sale : policy.saleAccounts) {
    if (!sale.isInvestmentAccount) {
      throw ArgumentError("Unknown cash policy sale account: " + std::string(sale.account.id), "sellAccountIds");
    }
    if (run.retirementGate().blocksAccountAt(sale.account.place, time)) continue;
    for (const EntityHandle holding : saleHoldings(run, state, sale.account)) {
      // The holding's value and the open part of the shortfall both cap the sale. Once the
      // proceeds have reached the shortfall the second cap is 0, and the remaining holdings are
      // passed over.
      const double amount = std::min(state.entities.value(holding), std::max(0.0, shortfall - sold));
      if (amount <= tolerance) continue;
      addSaleEffects(run, state, holding, time, amount, effects);
      // Settlement gets its taxes from the returned effects, so recording them here as well would
      // count the same sale twice.
      const double proceeds =
          sellSingleEntity(run, state, holding, time, amount,
                           {.recordTaxEffects = booking.logActions && phase != CashPolicyPhase::settlement,
                            .retainPeriodDerived = booking.logActions && booking.keepPeriodDerived});
      state.entities.setValue(*destination, state.entities.value(*destination) + proceeds);
      sold += proceeds;
    }
  }
  // The check comes after the sales, so when it throws, the state already holds their results. A
  // lenient policy accepts the gap silently.
  if (evaluation.strictMinimum && shortfall - sold > tolerance) {
    throw StateError("Insufficient funds to restore cash policy minimum: " + doubleText(shortfall - sold) + " unmet");
  }
}

void investSurplus(RunContext& run, RunState& state, const DateTime& time, CashPolicyPhase phase,
                   const CashPolicyBooking& booking, const CashPolicyEvaluation& evaluation,
                   CashPolicySettlementEffects& effects) {
  const NumberedCashPolicy& policy = run.setup().numberedCashPolicy();
  const std::optional<EntityHandle> source = policyCash(state, policy);
  if (!source || policy.investmentAccount == nullptr) {
    throw ArgumentError("Cash policy investment route is unavailable", "investmentAccountId");
  }
  const std::vector<AutoInvestmentTarget>* targets = policy.investmentTargets;
  if (targets == nullptr || targets->empty() || policy.targetsIncludeCash) {
    throw ArgumentError("Cash policy investment destination must differ from source", "investmentAccountId");
  }
  // The stricter of the two minimums applies, so that investing does not pull total cash below the
  // level a restore would aim for.
  const double floor =
      std::max(run.setup().withdrawalPolicy().minimumTotalCash.value_or(0.0), evaluation.restoreTarget);
  const int64_t year = run.yearOf(time.toUtc());
  const double reserve = phase == CashPolicyPhase::settlement ? 0.0 : autoInvestmentTaxReserve(run, year);
  // Surplus is measured on the household's total cash, but the money leaves one entry, so that
  // entry's own floor can allow less than the surplus.
  double amount = std::min(evaluation.surplus, availableSourceCash(run, state, *source, floor, reserve));
  // Surplus goes in as a monthly fixed investment would: into a limited plan only within its room.
  const ContributionTarget* contribution = cappedContributionTargetFor(run, policy.investmentAccount);
  if (contribution) amount = applyAnnualContributionLimit(run, *contribution, year, amount).allowed;
  if (!(amount > tolerance)) return;
  const double invested = transferCashToTargets(state, targets, time, amount, *source);
  // Accounts without a contribution limit report nothing, which leaves the effects empty.
  if (!contribution) return;
  effects.contributionUserId = run.setup().owners().idOf(contribution->owner);
  // What was actually invested is reported, which is less than the allowed amount when part of it
  // went back to the source. A preview fills in the effects too, but leaves the run's contribution
  // record alone.
  effects.contributionAmount = invested;
  if (booking.logActions) recordRetirementContribution(run, contribution->owner, year, invested);
}

}  // namespace

CashPolicyEvaluation evaluateCashPolicy(RunContext& run, const RunState& state, const DateTime& time,
                                        CashPolicyPhase phase) {
  if (run.setup().isReplayedPast(time)) {
    return CashPolicyEvaluation{.shortfallAction = CashShortfallAction::doNothing,
                                .surplusAction = CashSurplusAction::doNothing};
  }
  // From here on the plan must have a cash policy, as it is read without a check.
  const CashManagementPolicy& policy = *run.setup().plan().cashManagementPolicy;
  // Asking for the adjusted value of 1.0 yields the bare factor, which the evaluation can apply to
  // the limits. At 3% inflation, a factor of 1.03 turns 20,000 into 20,600.
  const double factor = policy.isInflationAdjusted ? inflationAdjustedAnnualAmount(run, time, true, 1.0, std::nullopt,
                                                                                   policy.inflationBaseDate)
                                                   : 1.0;
  const CashPolicyContext context{
      .totalCash = totalCashValue(run, state),
      .inflationFactor = factor,
      .reservedCash =
          phase == CashPolicyPhase::settlement ? 0.0 : autoInvestmentTaxReserve(run, run.yearOf(time.toUtc())),
  };
  return run.setup().cashPolicyImplementation().evaluate(policy, context);
}

CashPolicySettlementEffects executeCashPolicy(RunContext& run, RunState& state, const DateTime& time,
                                              CashPolicyPhase phase, const CashPolicyBooking& booking) {
  CashPolicySettlementEffects effects;
  CashPolicyEvaluation evaluation = evaluateCashPolicy(run, state, time, phase);
  const bool restores = phase == CashPolicyPhase::restore || phase == CashPolicyPhase::settlement;
  if (restores && evaluation.shortfall > tolerance &&
      evaluation.shortfallAction == CashShortfallAction::sellInvestments) {
    restoreMinimum(run, state, time, phase, booking, evaluation, effects);
    // The sales have changed total cash and may have changed the tax reserve, so the first
    // evaluation no longer fits. At settlement the invest step below must judge the surplus on the
    // new figures.
    evaluation = evaluateCashPolicy(run, state, time, phase);
  }
  const bool invests = phase == CashPolicyPhase::surplus || phase == CashPolicyPhase::settlement;
  if (invests && evaluation.surplus > tolerance && evaluation.surplusAction == CashSurplusAction::invest) {
    investSurplus(run, state, time, phase, booking, evaluation, effects);
  }
  return effects;
}

CashPolicySettlementEffects settleCashPolicy(RunContext& run, RunState& state, const DateTime& time,
                                             const CashPolicyBooking& booking) {
  return executeCashPolicy(run, state, time, CashPolicyPhase::settlement, booking);
}

CashPolicySettlementHook cashPolicySettlementHookFor(const FinancialPlanRunner& setup) {
  // An empty hook tells the caller that this set-up has no settlement pass to run.
  if (!setup.cashPolicyRequiresSettlement()) return {};
  return settleCashPolicy;
}

}  // namespace kestrova::engine
