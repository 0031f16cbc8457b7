/*
 * Builds plans, rows and households for tests with fixed amounts and dates, so a test spells out
 * only the ids, anchors and dates it checks. Rows come back as shared immutable objects, while
 * emptyPlan returns a plain value: a test fills in its rows first and then calls share to get the
 * pointer type the plan functions take.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/plan/plan_user_references.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

// Small builders for the plan-function tests: rows carry only what the tests look at.
namespace kestrova::app::testing {

using engine::DateAnchor;
using engine::DateTime;

inline UserIdSet ids(std::initializer_list<std::string> values) {
  UserIdSet set;
  for (const auto& value : values) set.insert(value);
  return set;
}

// One set of optional fields serves both income and expense. Tests fill it with designated
// initializers, which must follow declaration order, so reordering the members breaks calls such
// as {.ownerId = ..., .endAnchor = ...}.
struct FlowFields {
  std::optional<std::string> ownerId;
  std::optional<DateAnchor> startAnchor;
  std::optional<DateAnchor> endAnchor;
  // Read only by income; expense ignores it.
  engine::IncomeType type = engine::IncomeType::salary;
  std::optional<DateTime> endDate;
};

// The name derives from the id: "salary" becomes "Income salary". Fields left out stay unset, so a
// bare income has no owner and no anchors.
inline engine::IncomePtr income(const std::string& id, const FlowFields& fields = {}) {
  return std::make_shared<const engine::Income>(engine::IncomeParams{.flow = {.id = id,
                                                                              .name = "Income " + id,
                                                                              .annualAmount = 60000,
                                                                              .endDate = fields.endDate,
                                                                              .ownerId = fields.ownerId,
                                                                              .startAnchor = fields.startAnchor,
                                                                              .endAnchor = fields.endAnchor},
                                                                     .type = fields.type});
}

inline engine::ExpensePtr expense(const std::string& id, const FlowFields& fields = {}) {
  return std::make_shared<const engine::Expense>(engine::ExpenseParams{.flow = {.id = id,
                                                                                .name = "Expense " + id,
                                                                                .annualAmount = 24000,
                                                                                .endDate = fields.endDate,
                                                                                .ownerId = fields.ownerId,
                                                                                .startAnchor = fields.startAnchor,
                                                                                .endAnchor = fields.endAnchor}});
}

// Takes a name rather than an id and derives the id from it, so "Monthly" gets "Monthly-id"; two
// investments with the same name in one plan would share an id. The result is the fixed amount
// kind.
inline engine::AutoInvestmentPtr investment(const std::string& name, const std::string& sourceCashEntityId,
                                            const std::string& targetInvestmentAccountId,
                                            std::optional<DateAnchor> endAnchor = std::nullopt) {
  return std::make_shared<const engine::FixedAmountAutoInvestment>(
      engine::AutoInvestmentParams{.id = name + "-id",
                                   .name = name,
                                   .sourceCashEntityId = sourceCashEntityId,
                                   .targetInvestmentAccountId = targetInvestmentAccountId,
                                   .endAnchor = endAnchor},
      engine::FixedAmountAutoInvestment::Params{.amount = 500});
}

// Returned by value and not const, so that rows can still be assigned before the plan is shared.
inline engine::FinancialPlan emptyPlan(const std::string& id = "plan-1") {
  return engine::FinancialPlan::empty(id, "Plan " + id, DateTime::utc(2025, 1, 1), DateTime::utc(2065, 12, 31));
}

// The plan is const from here on. A test that needs a variant has to change the value before this
// call or start from a copy.
inline engine::FinancialPlanPtr share(engine::FinancialPlan plan) {
  return std::make_shared<const engine::FinancialPlan>(std::move(plan));
}

inline engine::UserProfile member(const std::string& id, int64_t birthYear = 1970, int64_t birthMonth = 3) {
  return {.id = id, .birthYear = birthYear, .birthMonth = birthMonth};
}

// Without primaryUserId, user recovery treats the first user as the primary one, so the order of
// the list matters to such tests.
inline engine::UserAccountContext household(std::vector<engine::UserProfile> users,
                                            std::optional<std::string> primaryUserId = std::nullopt) {
  return {.users = std::move(users), .primaryUserId = std::move(primaryUserId)};
}

}  // namespace kestrova::app::testing
