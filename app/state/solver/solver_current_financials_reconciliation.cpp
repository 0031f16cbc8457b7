/*
 * Reduces a financial state to one balance per withdrawal bucket and compares two such summaries.
 * Both the answer's state and the recorded one go through summarizeSolverBalances, so they are
 * grouped by the same rules. The comparison then looks at the buckets one by one, in the order of
 * bucketOrder.
 */
#include "app/state/solver/solver_current_financials_reconciliation.h"

#include <array>
#include <cmath>

#include "engine/state/investment_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {

namespace {

using engine::WithdrawalAccountBucket;

constexpr std::array<WithdrawalAccountBucket, 4> bucketOrder{
    WithdrawalAccountBucket::cash, WithdrawalAccountBucket::taxable, WithdrawalAccountBucket::taxDeferred,
    WithdrawalAccountBucket::taxFree};

// Traditional retirement accounts and the health savings account count as tax-deferred. The Roth
// types, the 529 and any type without a case of its own end up as tax-free.
WithdrawalAccountBucket bucketOf(engine::InvestmentAccountType type) {
  using engine::InvestmentAccountType;
  switch (type) {
    case InvestmentAccountType::cash: return WithdrawalAccountBucket::cash;
    case InvestmentAccountType::taxableInvestment: return WithdrawalAccountBucket::taxable;
    case InvestmentAccountType::traditionalIRA:
    case InvestmentAccountType::traditional401k:
    case InvestmentAccountType::traditional403b:
    case InvestmentAccountType::traditional457b:
    case InvestmentAccountType::healthSavingsAccount: return WithdrawalAccountBucket::taxDeferred;
    case InvestmentAccountType::rothIRA:
    case InvestmentAccountType::roth401k:
    case InvestmentAccountType::roth403b:
    case InvestmentAccountType::roth457b:
    case InvestmentAccountType::educationSavings529: break;
  }
  return WithdrawalAccountBucket::taxFree;
}

}  // namespace

double SolverBalanceComposition::balanceIn(WithdrawalAccountBucket bucket) const {
  double sum = 0;
  for (const auto& entry : buckets) {
    if (entry.bucket == bucket) sum += entry.balance;
  }
  return sum;
}

bool SolverCurrentFinancialsReconciliation::existingIsEmpty() const {
  return existing.buckets.empty() && existing.assetCount == 0 && existing.debtCount == 0;
}

bool SolverCurrentFinancialsReconciliation::differs() const {
  if (existingIsEmpty()) return false;
  for (const auto bucket : bucketOrder) {
    // Buckets are compared singly, so 500 moved from cash to taxable counts as a difference though
    // the totals agree. A gap of exactly 1 does not count. Asset and debt numbers play no part
    // here.
    if (std::abs(synthesized.balanceIn(bucket) - existing.balanceIn(bucket)) > 1) return true;
  }
  return false;
}

SolverBalanceComposition summarizeSolverBalances(const engine::CurrentFinancialState& state) {
  // An optional tells a bucket without accounts from one whose accounts sum to 0: the first is
  // left out below, the second is listed.
  std::array<std::optional<double>, bucketOrder.size()> sums;
  const auto add = [&sums](WithdrawalAccountBucket bucket, double balance) {
    // The enum value is the index, so the bucket values must stay below the length of bucketOrder.
    auto& sum = sums[static_cast<size_t>(bucket)];
    sum = sum.value_or(0) + balance;
  };
  for (const auto& account : state.cashAccounts) add(WithdrawalAccountBucket::cash, account->balance);
  for (const auto& account : state.investmentAccounts) add(bucketOf(account->type), account->totalBalance());

  SolverBalanceComposition composition;
  for (const auto bucket : bucketOrder) {
    const auto& sum = sums[static_cast<size_t>(bucket)];
    if (!sum) continue;
    composition.buckets.push_back({bucket, *sum});
    composition.total += *sum;
  }
  composition.assetCount = static_cast<int64_t>(state.assets.size());
  composition.debtCount = static_cast<int64_t>(state.debts.size());
  return composition;
}

std::optional<SolverCurrentFinancialsReconciliation> buildSolverCurrentFinancialsReconciliation(
    const std::optional<engine::CurrentFinancialState>& answerState,
    const engine::CurrentFinancialState& recordedState) {
  // An answer state that is present but empty still gives a reconciliation; only an absent one
  // gives none.
  if (!answerState) return std::nullopt;
  return SolverCurrentFinancialsReconciliation{summarizeSolverBalances(*answerState),
                                               summarizeSolverBalances(recordedState)};
}

}  // namespace kestrova::app
