#pragma once

#include <cstddef>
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
#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/plan_events.h"
#include "engine/runner/run_state.h"
#include "engine/state/income_type.h"

// In batch mode, same-time incomes and expenses that would be handled alike are handled as one
// event. A key holds everything the handling reads, so equal keys mean the merged event books,
// deposits, funds and taxes exactly what the separate ones would.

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
  // No withholding counts as 0.
  double withholdingRate = 0;
  // No source or owner counts as an empty one.
  std::string sourceName;
  std::string ownerId;
  std::optional<double> annualGrowthRate;
  bool isInflationAdjusted = false;
  DepositRule depositRule;
  // By income-percentage investment, in the run's order: whether it sets aside a share of this
  // income.
  std::vector<bool> feedsInvestment;

  bool operator==(const IncomeBatchKey&) const = default;
};

struct ExpenseBatchKey {
  int64_t timeMicros = 0;
  // The rule that funds the expense; the policy's cash floors are the same for every expense.
  WithdrawalRule rule;

  bool operator==(const ExpenseBatchKey&) const = default;
};

using SameTimeBatchKey = std::variant<IncomeBatchKey, ExpenseBatchKey>;

// The key of an income checkpoint that may merge with others: none for another event, for
// Social Security earned income, and while an income-percentage investment names its incomes.
std::optional<IncomeBatchKey> incomeBatchKeyOf(const BaseEvent& event, const IncomeDepositPolicy& incomePolicy,
                                               const OrderedMap<std::string, AutoInvestmentContext>& investments);
// The key of an expense checkpoint; none for another event.
std::optional<ExpenseBatchKey> expenseBatchKeyOf(const BaseEvent& event, const ExpenseWithdrawalPolicy& policy);

}  // namespace kestrova::engine

// The hashes cover the fields that tell most keys apart; equal keys always hash alike.
template <>
struct std::hash<kestrova::engine::IncomeBatchKey> {
  size_t operator()(const kestrova::engine::IncomeBatchKey& key) const noexcept;
};
template <>
struct std::hash<kestrova::engine::ExpenseBatchKey> {
  size_t operator()(const kestrova::engine::ExpenseBatchKey& key) const noexcept;
};
