#pragma once

// Builders shared by the tests of the handlers that pay out of the household's money.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/runner/loop/holding_test_support.h"
#include "engine/state/user_account_context.h"
#include "source_paths.h"

namespace kestrova::engine::testing {

// Accounts, the plan's withdrawal policy and the household members.
struct TestHousehold {
  std::vector<SavingAccountPtr> cashAccounts;
  std::vector<InvestmentAccountPtr> investmentAccounts;
  ExpenseWithdrawalPolicy policy;
  std::vector<UserProfile> users;
  // Any other country is taxed by the flat calculator.
  std::string countryCode = "USA";
  // The state's date; the plan's start when none.
  std::optional<DateTime> today;
};

// A run of a plan that starts on January 1, 2025 under the household's policy; cash earns nothing,
// so balances change only by what the handlers take.
inline TestRun makeWithdrawalRunner(const TestHousehold& household) {
  const FinancialPlan plan =
      FinancialPlan::empty("plan", "Plan", testRunStart, DateTime::utc(2040, 12, 31))
          .copyWith({.assumptionGenerators = marketGenerators({.cashInterestRate = 0.0}),
                     .taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(household.policy)});
  const CurrentFinancialState state =
      CurrentFinancialState::empty(household.today.value_or(testRunStart))
          .copyWith({.cashAccounts = household.cashAccounts, .investmentAccounts = household.investmentAccounts});
  std::optional<UserAccountContext> context;
  if (!household.users.empty()) {
    context = UserAccountContext{household.users, household.users.front().id, household.countryCode};
  }
  return TestRun(
      std::make_unique<FinancialPlanRunner>(plan, state, PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, context));
}

// An investment account of `owners` split by `allocation`: holdings "<id>_<kind>_<position>".
inline InvestmentAccountPtr ownedAccount(const std::string& id, InvestmentAccountType type,
                                         OrderedMap<EntityType, double> allocation, double balance,
                                         std::vector<std::string> owners) {
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = type,
      .allocation = EntityAllocation(std::move(allocation)),
      .id = id,
      .name = id,
      .ownerIds = std::move(owners),
      .totalBalance = balance,
  });
}

inline double valueOf(const RunState& state, const std::string& id) {
  return entityById(state, id)->value;
}

// The period's derived entity with `id`, or null.
inline const Entity* derivedWithId(const RunState& state, const std::string& id) {
  for (const EntityPtr& entity : state.periodDerived) {
    if (entity->id == id) return entity.get();
  }
  return nullptr;
}

}  // namespace kestrova::engine::testing
