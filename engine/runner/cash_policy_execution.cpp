/*
 * Carries out a plan's cash policy on a run state: sells investments on a shortfall and invests a
 * surplus. An evaluation turns total cash, an inflation factor and a tax reserve into amounts and
 * actions, and the phase decides which of them may be acted on. Settlement does both, the sale
 * first, with a fresh evaluation in between. What the sales and a contribution mean for the
 * settlement is gathered in the returned CashPolicySettlementEffects.
 */
#include "engine/runner/cash_policy_execution.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/runner/annual_contribution_limit.h"
#include "engine/runner/auto_investment_handler.h"
#include "engine/runner/entity_bookkeeping.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/occurrence_amounts.h"
#include "engine/runner/withdrawal_waterfall.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// Amounts within a cent of zero are not acted on.
constexpr double tolerance = 0.01;

// The non-cash holdings of `accountId`, in map order.
std::vector<std::string> saleHoldingIds(FinancialPlanRunner& runner, const RunState& state,
                                        const std::string& accountId) {
  // The ids are collected up front because the caller changes the map between sales, which must
  // not happen while it is being iterated.
  std::vector<std::string> ids;
  for (const auto& [id, entity] : state.entitiesById) {
    if (dynCast<BasicEntity>(entity.get()) == nullptr || entity->entityType() == EntityType::cash) continue;
    if (resolveAccountIdForEntity(runner, *entity) == accountId) ids.push_back(id);
  }
  return ids;
}

// Adds the taxes the settlement owes on selling `amount` of `holding`, as estimated before the
// sale changes its basis and lots.
void addSaleEffects(FinancialPlanRunner& runner, const RunState& state, const Entity& holding, const DateTime& time,
                    double amount, CashPolicySettlementEffects& effects) {
  const TaxTreatment treatment = resolveTaxTreatmentForEntity(runner, holding);
  // A tax-deferred sale counts in full, whatever its basis; treatments other than this and taxable
  // add nothing.
  if (treatment == TaxTreatment::taxDeferred) {
    effects.taxDeferredAmount += amount;
    return;
  }
  if (treatment != TaxTreatment::taxable) return;
  const double value = holding.value;
  const double* basis = state.valuesById.find(holding.id);
  // The gain is the sold part's share of the whole unrealised gain: value 1000, basis 600 and 500
  // sold give (1 - 0.6) * 500 = 200. A missing basis counts as 0, which makes the whole amount
  // gain; a basis above the value gives a loss.
  const double estimatedGain = value > 0 ? (1 - (basis != nullptr ? *basis : 0.0) / value) * amount : 0.0;
  double shortTermShare = 0.0;
  if (const auto ledger = state.holdingLedgers.find(holding.id); ledger != state.holdingLedgers.end()) {
    // Consuming lots changes a ledger, so the estimate works on a copy and leaves the state's lots
    // for the sale itself.
    HoldingPeriodLedger copy = ledger->second;
    const HoldingConsumption consumed = copy.consume(time, amount);
    const double held = consumed.shortTermAmount + consumed.longTermAmount;
    // The gain is split by the amounts of the lots consumed, not by each lot's own gain: 100
    // short-term and 400 long-term with a gain of 200 give 40 and 160. Without a ledger, or with
    // nothing consumed, it is all long-term.
    if (held > 0) shortTermShare = consumed.shortTermAmount / held * estimatedGain;
  }
  effects.shortTermGain += shortTermShare;
  effects.longTermGain += estimatedGain - shortTermShare;
}

// Goes through the sale accounts in the evaluation's order and pays the proceeds of each sale into
// the cash entity before the next one.
void restoreMinimum(FinancialPlanRunner& runner, RunState& state, const DateTime& time, bool logActions,
                    CashPolicyPhase phase, bool withPeriodDerived, const CashPolicyEvaluation& evaluation,
                    CashPolicySettlementEffects& effects) {
  const std::string destinationId = evaluation.cashEntityId.value_or("");
  // Checked before the first sale, so that a bad destination leaves the state unchanged; the cast
  // further down relies on it too.
  if (basicEntityOfType(state.entity(destinationId), EntityType::cash) == nullptr) {
    throw ArgumentError("Cash policy destination is not a cash entity: " + destinationId, "cashEntityId");
  }
  const double shortfall = evaluation.shortfall;
  double sold = 0.0;
  for (const std::string& accountId : evaluation.sellAccountIds) {
    if (!runner.accounts().investmentAccountsById.contains(accountId)) {
      throw ArgumentError("Unknown cash policy sale account: " + accountId, "sellAccountIds");
    }
    // A blocked account is passed over without an error; what it could have covered falls to the
    // later accounts or stays unmet.
    if (runner.retirementGate().blocksAccount(accountId, time)) continue;
    for (const std::string& id : saleHoldingIds(runner, state, accountId)) {
      // The copied pointer keeps the holding alive even if the sale replaces its map entry.
      const EntityPtr holding = *state.entitiesById.find(id);
      // With a shortfall of 1500 and holdings of 1000 and 800, the first is sold whole and, if it
      // brings in 1000, the second gives 500. After that the amount is 0 and the remaining
      // holdings are skipped.
      const double amount = std::min(holding->value, std::max(0.0, shortfall - sold));
      if (amount <= tolerance) continue;
      addSaleEffects(runner, state, *holding, time, amount, effects);
      const double proceeds = sellSingleEntity(runner, state, holding, time, amount,
                                               logActions && phase != CashPolicyPhase::settlement,
                                               logActions && withPeriodDerived);
      // Looked up anew for each sale, since the previous round replaced the entity; adding to an
      // older one would lose proceeds.
      const auto& destination = static_cast<const BasicEntity&>(**state.entitiesById.find(destinationId));
      state.entitiesById.insertOrAssign(
          destinationId, std::make_shared<BasicEntity>(destination.copyWith({.value = destination.value + proceeds})));
      // Counts what came in rather than what was asked for, so a sale that brings in less leaves
      // more for the next holding.
      sold += proceeds;
    }
  }
  // Without strictMinimum a partial restore is accepted. With it, the error comes after the sales,
  // which stay in the state.
  if (evaluation.strictMinimum && shortfall - sold > tolerance) {
    throw StateError("Insufficient funds to restore cash policy minimum: " + doubleText(shortfall - sold) + " unmet");
  }
}

void investSurplus(FinancialPlanRunner& runner, RunState& state, const DateTime& time, bool logActions,
                   CashPolicyPhase phase, const CashPolicyEvaluation& evaluation,
                   CashPolicySettlementEffects& effects) {
  const std::string sourceId = evaluation.cashEntityId.value_or("");
  const std::string accountId = evaluation.investmentAccountId.value_or("");
  const Entity* source = state.entity(sourceId);
  if (basicEntityOfType(source, EntityType::cash) == nullptr ||
      !runner.accounts().investmentAccountsById.contains(accountId)) {
    throw ArgumentError("Cash policy investment route is unavailable", "investmentAccountId");
  }
  const std::vector<AutoInvestmentTarget>* targets = runner.autoInvestmentTargets().find(accountId);
  // The source among the targets would mean buying the cash entity with its own cash.
  if (targets == nullptr || targets->empty() ||
      std::any_of(targets->begin(), targets->end(),
                  [&](const AutoInvestmentTarget& target) { return target.targetEntityId == sourceId; })) {
    throw ArgumentError("Cash policy investment destination must differ from source", "investmentAccountId");
  }
  // The stricter of two minimums holds, so that investing does not take cash below what the
  // withdrawal policy or this policy keeps.
  const double floor =
      std::max(runner.withdrawalPolicy().minimumTotalCash.value_or(0.0), evaluation.restoreTarget);
  const double reserve = phase == CashPolicyPhase::settlement ? 0.0 : autoInvestmentTaxReserve(runner, time);
  // A surplus of 3000 with 2500 available gives 2500; a contribution room of 2000 would then cut
  // it to 2000.
  double amount = std::min(evaluation.surplus, availableSourceCash(runner, state, *source, floor, reserve));
  const int64_t year = time.toUtc().year();
  // Surplus goes in as a monthly fixed investment would: into a limited plan only within its room.
  const std::optional<ContributionTarget> contribution = cappedContributionTargetFor(runner, accountId);
  if (contribution) amount = applyAnnualContributionLimit(runner, *contribution, year, amount).allowed;
  // Written as a negation so that NaN returns here as well.
  if (!(amount > tolerance)) return;
  const double invested = transferCashToAccount(runner, state, accountId, time, amount, sourceId);
  if (!contribution) return;
  effects.contributionUserId = contribution->ownerId;
  // Takes the amount the transfer reports, not the one requested, and is set whether or not
  // actions are logged.
  effects.contributionAmount = invested;
  if (logActions) recordRetirementContribution(runner, contribution->ownerId, year, invested);
}

}  // namespace

CashPolicyEvaluation evaluateCashPolicy(FinancialPlanRunner& runner, const RunState& state, const DateTime& time,
                                        CashPolicyPhase phase) {
  // Times before the current financial state call for no action; this returns before the policy is
  // read.
  if (time.isBefore(runner.currentFinancialState().currentDate)) {
    return CashPolicyEvaluation{.shortfallAction = CashShortfallAction::doNothing,
                                .surplusAction = CashSurplusAction::doNothing};
  }
  // The plan must have a cash policy by this point, as it is dereferenced unchecked.
  const CashManagementPolicy& policy = *runner.plan().cashManagementPolicy;
  // Adjusting an amount of 1.0 yields the bare factor, which the evaluation can apply to the
  // policy's amounts.
  const double factor = policy.isInflationAdjusted
                            ? inflationAdjustedAnnualAmount(runner, time, true, 1.0, std::nullopt,
                                                            policy.inflationBaseDate)
                            : 1.0;
  // The reserve follows the same phase rule as in investSurplus, so both steps leave the same cash
  // out of account.
  const CashPolicyContext context{
      .totalCash = totalCashValue(runner, state),
      .inflationFactor = factor,
      .reservedCash = phase == CashPolicyPhase::settlement ? 0.0 : autoInvestmentTaxReserve(runner, time),
  };
  return runner.cashPolicyImplementation().evaluate(policy, context);
}

CashPolicySettlementEffects executeCashPolicy(FinancialPlanRunner& runner, RunState& state, const DateTime& time,
                                              bool logActions, CashPolicyPhase phase, bool withPeriodDerived) {
  CashPolicySettlementEffects effects;
  CashPolicyEvaluation evaluation = evaluateCashPolicy(runner, state, time, phase);
  const bool restores = phase == CashPolicyPhase::restore || phase == CashPolicyPhase::settlement;
  if (restores && evaluation.shortfall > tolerance &&
      evaluation.shortfallAction == CashShortfallAction::sellInvestments) {
    restoreMinimum(runner, state, time, logActions, phase, withPeriodDerived, evaluation, effects);
    // The sales raised the cash, so the first evaluation no longer describes the state that the
    // surplus step would act on.
    evaluation = evaluateCashPolicy(runner, state, time, phase);
  }
  const bool invests = phase == CashPolicyPhase::surplus || phase == CashPolicyPhase::settlement;
  if (invests && evaluation.surplus > tolerance && evaluation.surplusAction == CashSurplusAction::invest) {
    investSurplus(runner, state, time, logActions, phase, evaluation, effects);
  }
  return effects;
}

CashPolicySettlementEffects settleCashPolicy(FinancialPlanRunner& runner, RunState& state, const DateTime& time,
                                             bool logActions, bool withPeriodDerived) {
  // In this phase the sales are not logged even with `logActions`, which still governs the
  // recorded contribution and `withPeriodDerived`.
  return executeCashPolicy(runner, state, time, logActions, CashPolicyPhase::settlement, withPeriodDerived);
}

}  // namespace kestrova::engine
