#pragma once

#include <optional>
#include <vector>

#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

struct SolverBalanceBucketSummary {
  engine::WithdrawalAccountBucket bucket;
  double balance = 0;
};

// A state's account balances by bucket (cash, taxable, tax-deferred, tax-free; only buckets
// with an account), with the numbers of its assets and debts.
struct SolverBalanceComposition {
  std::vector<SolverBalanceBucketSummary> buckets;
  double total = 0;
  int64_t assetCount = 0;
  int64_t debtCount = 0;

  // 0 for a bucket without accounts.
  double balanceIn(engine::WithdrawalAccountBucket bucket) const;
};

// The answer's synthesized accounts beside the recorded ones, for the save dialog.
struct SolverCurrentFinancialsReconciliation {
  SolverBalanceComposition synthesized;
  SolverBalanceComposition existing;

  bool existingIsEmpty() const;
  // Some bucket differs by more than a dollar; never for an empty recorded state.
  bool differs() const;
};

SolverBalanceComposition summarizeSolverBalances(const engine::CurrentFinancialState& state);

// None when the answer has no current financial state.
std::optional<SolverCurrentFinancialsReconciliation> buildSolverCurrentFinancialsReconciliation(
    const std::optional<engine::CurrentFinancialState>& answerState,
    const engine::CurrentFinancialState& recordedState);

}  // namespace kestrova::app
