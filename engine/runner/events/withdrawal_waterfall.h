#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/results/bucket_amounts.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"
#include "engine/state/income.h"

namespace kestrova::engine {

class RunContext;

// How a draw out of a tax-deferred account is named and reported as income. Views of texts that
// outlive the withdrawal, so that a withdrawal copies no text before it names a distribution.
struct DistributionLabels {
  // The first words of the distribution income's name.
  std::string_view label = "Tax-Deferred Distribution";
  // The income's source name, also part of its id.
  std::string_view sourceName = "taxDeferredWithdrawal";
};

// How the sales and draws of a withdrawal are booked.
struct SaleBooking {
  DistributionLabels distribution;
  // Reports distributions and realised gains to the year's tax processor.
  bool recordTaxEffects = true;
  // Keeps sale cash, realised gains and distribution incomes among the period's derived entities.
  bool retainPeriodDerived = true;
};

struct WithdrawalOptions {
  // Draws from retirement accounts whatever their owners' ages.
  bool bypassRetirementAgeGate = false;
  SaleBooking booking;
  // Adds each amount drawn under its withdrawal bucket.
  BucketAmounts* withdrawalAccumulator = nullptr;
};

// Takes `amount` out of the household's money in `state` under `rule`: cash first, then sales of
// holdings, within the policy's cash floors and around retirement accounts the early-withdrawal
// gate keeps closed. Changes the entities, cost basis and holding ledgers in place and keeps
// what it changed when it fails. Throws InsufficientFundsError when more than 0.01 is left
// unfunded, unless the payment is dated in the replay of the days before today, which takes the
// rest out of the income cash pool below zero (coverReplayedShortfall).
void deductByPolicy(RunContext& run, RunState& state, const DateTime& time, double amount,
                    const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule,
                    const WithdrawalOptions& options = {});

// Draws `amount` as deductByPolicy does, but on the entries held in the account `accountId` only,
// as if they were the run's only entries, and returns the account's balance after. What it leaves
// unfunded beyond 0.01 is covered with those entries alone in sight: out of the income cash pool
// while the payment is dated in the replayed past, which then counts toward the balance, else
// throws InsufficientFundsError.
double drawOnAccountAlone(RunContext& run, RunState& state, const DateTime& time, double amount,
                          const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule,
                          const NumberedAccount& account, const WithdrawalOptions& options = {});

// Sells up to `amount` of the holding under `holding` in `state` at `time` and returns the
// proceeds, which go to no cash entity: lowers its value, cost basis and holding-period ledger,
// and books the realised short- and long-term gains and, from a tax-deferred account, the
// distribution (sellFromHolding).
double sellSingleEntity(RunContext& run, RunState& state, EntityHandle holding, const DateTime& time, double amount,
                        const SaleBooking& booking = {});

}  // namespace kestrova::engine
