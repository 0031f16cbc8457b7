/*
 * Builds the keys by which income and expense checkpoints at the same time are grouped, and hashes
 * those keys. Each builder first rules out events that have no key and then copies the fields that
 * must agree into a plain value, so a key does not depend on the event afterwards. The hashes read
 * only some of those fields and leave the rest to the key's equality.
 */
#include "engine/runner/same_time_batch_key.h"

#include <functional>

#include "engine/base/hash_combine.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"

namespace kestrova::engine {

namespace {

// A missing date stays missing and does not become 0, so it differs from a date at the epoch.
std::optional<int64_t> microsOf(const std::optional<DateTime>& time) {
  if (!time) return std::nullopt;
  return time->microsecondsSinceEpoch();
}

}  // namespace

std::optional<IncomeBatchKey> incomeBatchKeyOf(const BaseEvent& event, const IncomeDepositPolicy& incomePolicy,
                                               const OrderedMap<std::string, AutoInvestmentContext>& investments) {
  // This test must come before the cast to CheckPointEvent below, which is unchecked.
  if (event.kind() != PlanEventKind::checkPoint) return std::nullopt;
  const auto* income = dynCast<Income>(event.entity.get());
  if (income == nullptr || IncomeMetaRegistry::getMeta(income->type).isSocialSecurityEarnedIncome) return std::nullopt;
  std::vector<bool> feedsInvestment;
  for (const auto& [id, context] : investments) {
    // The key holds no income id, so it could not tell a named income from one that is not; a
    // single such investment is enough to refuse.
    if (!context.investment->incomeSourceIds.empty()) return std::nullopt;
    // With two investments of which only the first applies, this gives {true, false}. Keys compare
    // it by position, so they must be built from the same investments in the same order.
    feedsInvestment.push_back(context.investment->appliesToIncome(*income));
  }
  const auto& checkpoint = static_cast<const CheckPointEvent&>(event);
  return IncomeBatchKey{
      .timeMicros = event.time.microsecondsSinceEpoch(),
      .windowStartMicros = checkpoint.windowStart.microsecondsSinceEpoch(),
      .settledUntilMicros = checkpoint.settledUntil().microsecondsSinceEpoch(),
      .scheduledFrequency = event.frequency,
      .type = income->type,
      .incomeFrequency = income->eventFrequency,
      .startMicros = microsOf(income->startDate),
      .endMicros = microsOf(income->endDate),
      .withholdingRate = income->withholdingRate.value_or(0.0),
      .sourceName = income->sourceName.value_or(""),
      .ownerId = income->ownerId.value_or(""),
      .annualGrowthRate = income->annualGrowthRate,
      .isInflationAdjusted = income->isInflationAdjusted,
      .depositRule = incomePolicy.ruleFor(income->type),
      .feedsInvestment = std::move(feedsInvestment),
  };
}

std::optional<ExpenseBatchKey> expenseBatchKeyOf(const BaseEvent& event, const ExpenseWithdrawalPolicy& policy) {
  if (event.kind() != PlanEventKind::checkPoint) return std::nullopt;
  const auto* expense = dynCast<Expense>(event.entity.get());
  if (expense == nullptr) return std::nullopt;
  // The expense's type is not in the key, so expenses of different types get equal keys when their
  // time and rule agree.
  return ExpenseBatchKey{.timeMicros = event.time.microsecondsSinceEpoch(), .rule = policy.ruleFor(expense->type)};
}

}  // namespace kestrova::engine

size_t std::hash<kestrova::engine::IncomeBatchKey>::operator()(
    const kestrova::engine::IncomeBatchKey& key) const noexcept {
  using kestrova::engine::hashCombine;
  // A field left out here costs only collisions, but a field that is hashed must also be one that
  // equality compares.
  size_t seed = std::hash<int64_t>{}(key.timeMicros);
  seed = hashCombine(seed, std::hash<int64_t>{}(key.windowStartMicros));
  seed = hashCombine(seed, static_cast<size_t>(key.type));
  seed = hashCombine(seed, std::hash<std::string>{}(key.ownerId));
  return hashCombine(seed, std::hash<std::string>{}(key.sourceName));
}

size_t std::hash<kestrova::engine::ExpenseBatchKey>::operator()(
    const kestrova::engine::ExpenseBatchKey& key) const noexcept {
  size_t seed = std::hash<int64_t>{}(key.timeMicros);
  // Only the number of ids is hashed: two rules naming two ids each collide at the same time, and
  // equality tells them apart.
  return kestrova::engine::hashCombine(seed, key.rule.preferredCashEntityIds.size());
}
