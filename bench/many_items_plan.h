// The reference plan with N more monthly expenses of $1 a year, with its household and today's
// financials from the examples: the fixture of the memory benchmarks of plans of many items. The
// amount is small enough that 20,000 of them leave the household money to the plan's end, so a
// run processes every event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/example_document.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/expense.h"
#include "engine/state/user_account_context.h"

namespace kestrova::bench {

struct ManyItemsPlan {
  explicit ManyItemsPlan(int64_t items)
      : plan(withExpenses(engine::FinancialPlan::decode(example("reference_plan.json")).plan, items)),
        state(engine::CurrentFinancialState::fromJson(example("state.json"), engine::DateTime::utc(2026, 1, 1))),
        household(engine::UserAccountContext::fromJson(example("household.json"))) {}

  static engine::FinancialPlan withExpenses(engine::FinancialPlan plan, int64_t items) {
    for (int64_t i = 0; i < items; ++i) {
      const std::string id = "many-" + std::to_string(i);
      plan.expenses.push_back(std::make_shared<const engine::Expense>(engine::ExpenseParams{
          .flow = {.id = id, .name = id, .annualAmount = 1, .frequency = engine::Frequency::monthly}}));
    }
    return plan;
  }

  engine::FinancialPlan plan;
  engine::CurrentFinancialState state;
  engine::UserAccountContext household;
};

}  // namespace kestrova::bench
