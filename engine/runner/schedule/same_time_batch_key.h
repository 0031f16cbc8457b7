#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/frequency.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/deposit_rule.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/income_deposit_policy.h"
#include "engine/plan/withdrawal_rule_view.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/income_type.h"

// In batch mode, neighbouring same-time incomes and expenses that would be handled alike are
// handled as one event. A key holds everything the handling reads, so equal keys mean the merged
// event books, deposits, funds and taxes what the separate ones would, one after another.

namespace kestrova::engine {

struct IncomeBatchKey {
  int64_t timeMicros = 0;
  int64_t windowStartMicros = 0;
  int64_t settledUntilMicros = 0;
  Frequency scheduledFrequency = Frequency::monthly;
  IncomeType type = IncomeType::salary;
  Frequency incomeFrequency = Frequency::monthly;
  std::optional<int64_t> startMicros;
  std::optional<int64_t> endMicros;
  std::optional<int64_t> inflationBaseMicros;
  // No withholding counts as 0.
  double withholdingRate = 0;
  // No source or owner counts as an empty one.
  std::string sourceName;
  std::string ownerId;
  std::optional<double> annualGrowthRate;
  bool isInflationAdjusted = false;
  std::optional<bool> isNetInvestmentIncome;
  DepositRule depositRule;

  bool operator==(const IncomeBatchKey&) const = default;
};

struct ExpenseBatchKey {
  int64_t timeMicros = 0;
  // The rule that funds the expense, read in the policy, which must outlive the key; the
  // policy's cash floors are the same for every expense.
  WithdrawalRuleView rule;

  bool operator==(const ExpenseBatchKey& other) const { return timeMicros == other.timeMicros && rule == other.rule; }
};

using SameTimeBatchKey = std::variant<IncomeBatchKey, ExpenseBatchKey>;

// The key of an income checkpoint that may merge with others. None for another event, for Social
// Security earned income, for an income below zero (it is reported but pays nothing in), for an
// income an income-percentage investment takes a share of (the share is set aside per deposit,
// above a floor), and while such an investment names its incomes.
std::optional<IncomeBatchKey> incomeBatchKeyOf(const BaseEvent& event, const IncomeDepositPolicy& incomePolicy,
                                               const OrderedMap<std::string, AutoInvestmentContext>& investments);
// The key of an expense checkpoint; none for another event and for an expense below zero (it is
// reported but draws nothing).
std::optional<ExpenseBatchKey> expenseBatchKeyOf(const BaseEvent& event, const ExpenseWithdrawalPolicy& policy);
// The income key of the event, else its expense key.
std::optional<SameTimeBatchKey> sameTimeBatchKeyOf(const BaseEvent& event, const IncomeDepositPolicy& incomePolicy,
                                                   const ExpenseWithdrawalPolicy& withdrawalPolicy,
                                                   const OrderedMap<std::string, AutoInvestmentContext>& investments);

// Where the runs of neighbours in `batch` that would be handled alike end, by their keys, into
// `groupEnds`; empty for a batch of fewer than two events. Only neighbours with equal keys merge:
// an event between two flows, such as a holding's valuation, still comes after the first and
// before the second. `keys` is scratch, kept by the caller from batch to batch.
void findSameTimeGroups(const std::vector<EventPtr>& batch, const IncomeDepositPolicy& incomePolicy,
                        const ExpenseWithdrawalPolicy& withdrawalPolicy,
                        const OrderedMap<std::string, AutoInvestmentContext>& investments,
                        std::vector<std::optional<SameTimeBatchKey>>& keys, std::vector<uint32_t>& groupEnds);

// Whether merged flows still act as the separate ones: not while a cash, stock or bond holding
// is below zero, because then a payment can leave the household out of funds halfway through a
// group, and proportional deposits pass the negative holding by and so shift their shares.
bool holdingsAllowMerging(const RunState& state);

}  // namespace kestrova::engine
