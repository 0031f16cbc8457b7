/*
 * Decides which neighbouring checkpoints of a batch can be handled as one. findSameTimeGroups gets
 * a key for each event from sameTimeBatchKeyOf, which tries the income key and then the expense
 * key, and ends a group where the next key differs or there is none. holdingsAllowMerging is a
 * separate test of the run's holdings, which findSameTimeGroups does not make itself.
 */
#include "engine/runner/schedule/same_time_batch_key.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"

namespace kestrova::engine {

namespace {

// An unset date stays unset, so it does not equal a date at the epoch, whose count is 0.
std::optional<int64_t> microsOf(const std::optional<DateTime>& time) {
  if (!time) return std::nullopt;
  return time->microsecondsSinceEpoch();
}

bool feedsAnInvestment(const Income& income, const OrderedMap<std::string, AutoInvestmentContext>& investments) {
  for (const auto& [id, context] : investments) {
    if (context.investment->appliesToIncome(income)) return true;
  }
  return false;
}

// One named id in one investment is enough to refuse every income a key; the key carries no income
// id that could tell them apart.
bool namesItsIncomes(const OrderedMap<std::string, AutoInvestmentContext>& investments) {
  for (const auto& [id, context] : investments) {
    if (!context.investment->incomeSourceIds.empty()) return true;
  }
  return false;
}

}  // namespace

std::optional<IncomeBatchKey> incomeBatchKeyOf(const BaseEvent& event, const IncomeDepositPolicy& incomePolicy,
                                               const OrderedMap<std::string, AutoInvestmentContext>& investments) {
  if (event.kind() != PlanEventKind::checkPoint) return std::nullopt;
  const auto* income = dynCast<Income>(event.entity.get());
  // The null test has to come first, as the later ones read the income. An amount of exactly 0
  // still gets a key.
  if (income == nullptr || IncomeMetaRegistry::getMeta(income->type).isSocialSecurityEarnedIncome ||
      income->annualAmount < 0 || namesItsIncomes(investments) || feedsAnInvestment(*income, investments)) {
    return std::nullopt;
  }
  // The cast is unchecked and relies on the kind test at the top.
  const auto& checkpoint = static_cast<const CheckPointEvent&>(event);
  // Id, name and amount are left out, so incomes that differ only in these merge. Growth rate and
  // the net investment flag stay optional: unset and 0, or unset and false, give different keys.
  return IncomeBatchKey{
      .timeMicros = event.time.microsecondsSinceEpoch(),
      .windowStartMicros = checkpoint.windowStart.microsecondsSinceEpoch(),
      .settledUntilMicros = checkpoint.settledUntil().microsecondsSinceEpoch(),
      .scheduledFrequency = event.frequency,
      .type = income->type,
      .incomeFrequency = income->eventFrequency,
      .startMicros = microsOf(income->startDate),
      .endMicros = microsOf(income->endDate),
      .inflationBaseMicros = microsOf(income->inflationBaseDate),
      .withholdingRate = income->withholdingRate.value_or(0.0),
      .sourceName = income->sourceName.value_or(""),
      .ownerId = income->ownerId.value_or(""),
      .annualGrowthRate = income->annualGrowthRate,
      .isInflationAdjusted = income->isInflationAdjusted,
      .isNetInvestmentIncome = income->isNetInvestmentIncome,
      .depositRule = incomePolicy.ruleFor(income->type),
  };
}

std::optional<ExpenseBatchKey> expenseBatchKeyOf(const BaseEvent& event, const ExpenseWithdrawalPolicy& policy) {
  if (event.kind() != PlanEventKind::checkPoint) return std::nullopt;
  const auto* expense = dynCast<Expense>(event.entity.get());
  if (expense == nullptr || expense->annualAmount < 0) return std::nullopt;
  // The expense type itself is not in the key, so two types whose rules compare equal can merge.
  return ExpenseBatchKey{.timeMicros = event.time.microsecondsSinceEpoch(), .rule = policy.ruleViewFor(expense->type)};
}

std::optional<SameTimeBatchKey> sameTimeBatchKeyOf(const BaseEvent& event, const IncomeDepositPolicy& incomePolicy,
                                                   const ExpenseWithdrawalPolicy& withdrawalPolicy,
                                                   const OrderedMap<std::string, AutoInvestmentContext>& investments) {
  if (auto income = incomeBatchKeyOf(event, incomePolicy, investments)) return std::move(*income);
  if (auto expense = expenseBatchKeyOf(event, withdrawalPolicy)) return std::move(*expense);
  return std::nullopt;
}

void findSameTimeGroups(const std::vector<EventPtr>& batch, const IncomeDepositPolicy& incomePolicy,
                        const ExpenseWithdrawalPolicy& withdrawalPolicy,
                        const OrderedMap<std::string, AutoInvestmentContext>& investments,
                        std::vector<std::optional<SameTimeBatchKey>>& keys, std::vector<uint32_t>& groupEnds) {
  // Cleared before the early return, so a short batch does not keep the last batch's ends; keys is
  // left as it was in that case.
  groupEnds.clear();
  if (batch.size() < 2) return;
  keys.clear();
  for (const EventPtr& event : batch) {
    keys.push_back(sameTimeBatchKeyOf(*event, incomePolicy, withdrawalPolicy, investments));
  }
  // Each pass takes one group, from first up to but not including end. Keys A, A, none, A give the
  // ends 2, 3 and 4.
  for (size_t first = 0, end = 0; first < batch.size(); first = end) {
    // The loop tests keys[first] itself because two empty optionals compare equal: without that,
    // neighbours that must stay separate would merge.
    end = first + 1;
    while (keys[first] && end < batch.size() && keys[end] == keys[first]) ++end;
    groupEnds.push_back(static_cast<uint32_t>(end));
  }
}

bool holdingsAllowMerging(const RunState& state) {
  if (!state.entities.anyValueBelowZero()) return true;
  // The value below zero may belong to something that is no holding, such as an interest entity,
  // so the entities are checked one by one.
  for (const EntityHandle handle : state.entities.inOrder()) {
    const Entity& entity = state.entities.fields(handle);
    if (dynCast<BasicEntity>(&entity) == nullptr) continue;
    const EntityType type = entity.entityType();
    const bool holding = type == EntityType::cash || type == EntityType::stock || type == EntityType::bond;
    if (holding && state.entities.value(handle) < 0) return false;
  }
  return true;
}

}  // namespace kestrova::engine
