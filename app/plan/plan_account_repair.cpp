/*
 * Repairs the account and holding references in a plan's settings against a given financial state
 * and tallies what had to go. One index is built from the state and handed to a helper for each
 * kind of setting; the helper reads the original, returns a repaired value and adds to its part of
 * the impact record. References are counted where they stand, so an id named in two withdrawal
 * orders counts twice. At the end the JSON text of both plans decides whether the caller gets the
 * new plan or the original pointer.
 */
#include "app/plan/plan_account_repair.h"

#include <unordered_set>
#include <variant>

#include "app/plan/account_reference_index.h"
#include "app/plan/plan_part_copies.h"

namespace kestrova::app {
namespace {

using engine::WithdrawalRule;

// The two must be different vectors, as insert does not accept a range from the vector it grows.
template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Order and repeats are kept. The counter is added to, not reset, so several calls can share it:
// with only A_cash known, [A_cash, X, X] gives [A_cash] and raises it by 2.
std::vector<std::string> keepListed(const std::vector<std::string>& ids, const std::unordered_set<std::string>& known,
                                    int64_t& removed) {
  std::vector<std::string> kept;
  for (const auto& id : ids) {
    if (known.contains(id)) {
      kept.push_back(id);
    } else {
      ++removed;
    }
  }
  return kept;
}

// An id naming a holding stays as written and covers the holding's account. With
// `appendMissing`, accounts the order does not cover follow in index order.
std::vector<std::string> repairOrderedIds(const std::vector<std::string>& ids, const AccountReferenceIndex& index,
                                          bool appendMissing, int64_t& removed) {
  std::vector<std::string> result;
  // Holds account ids only, even where the order names a holding, and serves the appending below;
  // it does not merge repeats in `ids`.
  std::unordered_set<std::string> covered;
  for (const auto& id : ids) {
    if (index.accountIds.contains(id)) {
      covered.insert(id);
    } else if (const auto holding = index.accountIdByEntityId.find(id); holding != index.accountIdByEntityId.end()) {
      covered.insert(holding->second);
    } else {
      ++removed;
      continue;
    }
    result.push_back(id);
  }
  if (appendMissing) {
    for (const auto& accountId : index.orderedAccountIds) {
      // insert reports true only for an account not covered yet. With accounts A, B and C, the
      // order [A_cash, C_stock_0] covers A and C, so only B is appended.
      if (covered.insert(accountId).second) result.push_back(accountId);
    }
  }
  return result;
}

// A strategy by account order that names no account left is removed; the flags and the sell
// order stay.
WithdrawalRule repairWithdrawalRule(const WithdrawalRule& rule, const AccountReferenceIndex& index, bool appendMissing,
                                    int64_t& removed) {
  WithdrawalRule repaired = rule;
  repaired.preferredCashEntityIds = keepListed(rule.preferredCashEntityIds, index.cashEntityIds, removed);
  if (rule.withdrawStrategy) {
    // Null when the strategy is of another kind, which then stays as copied.
    if (const auto* byAccount = std::get_if<engine::ByAccountOrderWithdrawStrategy>(&*rule.withdrawStrategy)) {
      auto ordered = repairOrderedIds(byAccount->orderedIds, index, appendMissing, removed);
      // With `appendMissing` this happens only when the index lists no accounts at all, since
      // otherwise the uncovered ones fill the order.
      if (ordered.empty()) {
        repaired.withdrawStrategy.reset();
      } else {
        repaired.withdrawStrategy = engine::ByAccountOrderWithdrawStrategy{std::move(ordered)};
      }
    }
  }
  return repaired;
}

engine::ExpenseWithdrawalPolicy repairExpensePolicy(const engine::ExpenseWithdrawalPolicy& policy,
                                                    const AccountReferenceIndex& index, int64_t& removed) {
  engine::ExpenseWithdrawalPolicy repaired = policy;
  repaired.setDefaultRule(repairWithdrawalRule(policy.defaultRule(), index, true, removed));
  // The copy starts with every entry, so it is emptied and only the known accounts are put back.
  repaired.minimumCashByAccountId.clear();
  for (const auto& [accountId, amount] : policy.minimumCashByAccountId) {
    if (index.accountIds.contains(accountId)) {
      repaired.minimumCashByAccountId.insertOrAssign(accountId, amount);
    } else {
      ++removed;
    }
  }
  // Counts go into the same total as the default rule and the minimums. The repaired rule is a new
  // object, so `rule` can be both the argument and the target.
  for (auto& [type, rule] : repaired.perExpenseRules) rule = repairWithdrawalRule(rule, index, true, removed);
  return repaired;
}

// Per-income rules stay even when their list empties: without B, a rule preferring only B_cash_1
// keeps an empty list and its other fields, and adds 1 to the count.
engine::IncomeDepositPolicy repairIncomePolicy(const engine::IncomeDepositPolicy& policy,
                                               const AccountReferenceIndex& index, int64_t& removed) {
  engine::IncomeDepositPolicy repaired = policy;
  repaired.preferredCashEntityIds = keepListed(policy.preferredCashEntityIds, index.cashEntityIds, removed);
  for (auto& [type, rule] : repaired.perIncomeRules) {
    rule.preferredCashEntityIds = keepListed(rule.preferredCashEntityIds, index.cashEntityIds, removed);
  }
  return repaired;
}

// A rule that has become the rule a run uses anyway (no strategy, no preferred cash, both flags
// on, the usual sell order) is dropped; its removals still count.
std::shared_ptr<const WithdrawalRule> repairRmdRule(const std::shared_ptr<const WithdrawalRule>& rule,
                                                    const AccountReferenceIndex& index, int64_t& removed) {
  if (!rule) return nullptr;
  // No appending here, unlike in the expense rules: an order such as [B] may stay partial, and the
  // strategy goes once B is gone.
  WithdrawalRule repaired = repairWithdrawalRule(*rule, index, false, removed);
  // Also true for a rule that held only defaults from the start; it is dropped with nothing
  // counted.
  if (repaired == WithdrawalRule{}) return nullptr;
  return std::make_shared<const WithdrawalRule>(std::move(repaired));
}

// Both ends must exist, the source as a cash holding and the target as an investment account.
// There is no partial repair, so one missing end deletes the investment. Kept entries share the
// original pointer.
std::vector<engine::AutoInvestmentPtr> repairAutoInvestments(const std::vector<engine::AutoInvestmentPtr>& investments,
                                                             const AccountReferenceIndex& index,
                                                             PlanReferenceRepairImpact& impact) {
  std::vector<engine::AutoInvestmentPtr> kept;
  for (const auto& investment : investments) {
    if (index.cashEntityIds.contains(investment->sourceCashEntityId) &&
        index.investmentAccountIds.contains(investment->targetInvestmentAccountId)) {
      kept.push_back(investment);
    } else {
      impact.deletedAutoInvestmentNames.push_back(investment->name);
    }
  }
  return kept;
}

std::vector<engine::RothConversionStrategyPtr> repairRothConversions(
    const std::vector<engine::RothConversionStrategyPtr>& strategies, const AccountReferenceIndex& index,
    PlanReferenceRepairImpact& impact) {
  std::vector<engine::RothConversionStrategyPtr> kept;
  for (const auto& strategy : strategies) {
    // Counted per strategy, because a count above 0 is what tells an updated strategy from an
    // untouched one below.
    int64_t removed = 0;
    auto sources = keepListed(strategy->sourceAccountIds, index.investmentAccountIds, removed);
    impact.rothSourceReferencesRemoved += removed;
    // Also catches a strategy whose source list was empty from the start, although `removed` is 0
    // then.
    if (!index.investmentAccountIds.contains(strategy->destinationAccountId) || sources.empty()) {
      impact.deletedRothConversionNames.push_back(strategy->name);
    } else if (removed > 0) {
      kept.push_back(editedCopy(
          *strategy, [&](engine::RothConversionStrategy& copy) { copy.sourceAccountIds = std::move(sources); }));
      impact.updatedRothConversionNames.push_back(strategy->name);
    } else {
      kept.push_back(strategy);
    }
  }
  return kept;
}

std::optional<std::string> keepIfListed(const std::optional<std::string>& id,
                                        const std::unordered_set<std::string>& known) {
  return id && known.contains(*id) ? id : std::nullopt;
}

// Without accounts to sell from or a holding to restore, a shortfall can only retain income;
// without a holding or an account to invest into, a surplus stays put.
std::shared_ptr<const engine::CashRangePolicy> repairCashPolicy(
    const std::shared_ptr<const engine::CashRangePolicy>& policy, const AccountReferenceIndex& index,
    int64_t& repairs) {
  int64_t removedSellAccounts = 0;
  auto sellAccountIds = keepListed(policy->sellAccountIds, index.investmentAccountIds, removedSellAccounts);
  auto cashEntityId = keepIfListed(policy->cashEntityId, index.cashEntityIds);
  auto investmentAccountId = keepIfListed(policy->investmentAccountId, index.investmentAccountIds);
  // With every reference intact the same pointer goes back and the actions are not looked at, so
  // an action that already lacked its accounts stays as it is.
  if (removedSellAccounts == 0 && cashEntityId == policy->cashEntityId &&
      investmentAccountId == policy->investmentAccountId) {
    return policy;
  }
  engine::CashRangePolicy repaired = *policy;
  // The checks come before the moves below, after which the contents of `sellAccountIds` are
  // unspecified. If the sell accounts [B, C] survive but the cash holding does not, selling still
  // becomes retainIncome.
  if (repaired.shortfallAction == engine::CashShortfallAction::sellInvestments &&
      (sellAccountIds.empty() || !cashEntityId)) {
    repaired.shortfallAction = engine::CashShortfallAction::retainIncome;
  }
  if (!cashEntityId || !investmentAccountId) repaired.surplusAction = engine::CashSurplusAction::doNothing;
  repaired.sellAccountIds = std::move(sellAccountIds);
  repaired.cashEntityId = std::move(cashEntityId);
  repaired.investmentAccountId = std::move(investmentAccountId);
  // Set, not added: one rebuilt policy is one repair, however many ids it lost.
  repairs = 1;
  return std::make_shared<const engine::CashRangePolicy>(std::move(repaired));
}

}  // namespace

PlanReferenceRepairImpact& PlanReferenceRepairImpact::operator+=(const PlanReferenceRepairImpact& other) {
  cashPolicyRepairs += other.cashPolicyRepairs;
  withdrawalReferencesRemoved += other.withdrawalReferencesRemoved;
  depositReferencesRemoved += other.depositReferencesRemoved;
  rmdReferencesRemoved += other.rmdReferencesRemoved;
  append(deletedAutoInvestmentNames, other.deletedAutoInvestmentNames);
  append(deletedRothConversionNames, other.deletedRothConversionNames);
  append(updatedRothConversionNames, other.updatedRothConversionNames);
  rothSourceReferencesRemoved += other.rothSourceReferencesRemoved;
  return *this;
}

// The plan must hold a tax, an income and a cash policy, as these are read without a null check;
// the RMD rule may be null. The input plan is not modified, since the repairs go into a copy.
PlanReferenceRepairResult repairPlanAccountReferences(const engine::FinancialPlanPtr& plan,
                                                      const engine::CurrentFinancialState& state) {
  const auto index = AccountReferenceIndex::fromCurrentFinancialState(state);
  PlanReferenceRepairImpact impact;
  engine::FinancialPlan repaired = *plan;
  repaired.initialSnapshot = plan->startSnapshot();
  repaired.taxPolicy = std::make_shared<const engine::ExpenseWithdrawalPolicy>(
      repairExpensePolicy(*plan->taxPolicy, index, impact.withdrawalReferencesRemoved));
  repaired.incomePolicy = std::make_shared<const engine::IncomeDepositPolicy>(
      repairIncomePolicy(*plan->incomePolicy, index, impact.depositReferencesRemoved));
  repaired.rmdWithdrawalRule = repairRmdRule(plan->rmdWithdrawalRule, index, impact.rmdReferencesRemoved);
  repaired.autoInvestments = repairAutoInvestments(plan->autoInvestments, index, impact);
  repaired.rothConversionStrategies = repairRothConversions(plan->rothConversionStrategies, index, impact);
  repaired.cashManagementPolicy = repairCashPolicy(plan->cashManagementPolicy, index, impact.cashPolicyRepairs);

  // Appending uncovered accounts to an order removes nothing yet changes the plan, so the
  // documents decide.
  if (repaired.toJson().dump() == plan->toJson().dump()) return {.plan = plan, .impact = std::move(impact)};
  return {.plan = std::make_shared<const engine::FinancialPlan>(std::move(repaired)),
          .changed = true,
          .impact = std::move(impact)};
}

}  // namespace kestrova::app
