/*
 * Works in two steps, so that a benchmark can change the plan in between: largePlanDocument()
 * builds the JSON, with flow() writing the income and expense rows, and planOf() decodes it into a
 * shared, immutable plan. Nothing is random or read from outside, so every call gives the same
 * document.
 */
#pragma once

// A plan of 200 rows (80 incomes, 100 expenses, 20 automatic investments) as a stored document,
// for the benchmarks of whole-plan work: merges, comparisons, dirty checks, list reloads.

#include <memory>
#include <string>

#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::bench {

using engine::Json;

// Incomes and expenses share this shape and differ in the type alone.
inline Json flow(const std::string& id, const std::string& type, double annualAmount) {
  return {{"id", id},
          {"name", "Row " + id},
          {"type", type},
          {"annualAmount", annualAmount},
          {"frequency", "monthly"},
          {"inflationAdjusted", true}};
}

inline Json largePlanDocument() {
  Json incomes = Json::array();
  // Amounts grow with the index, from 1,000 to 80,000, so no two incomes are alike.
  for (int i = 0; i < 80; ++i) incomes.push_back(flow("income-" + std::to_string(i), "salary", 1000.0 * (i + 1)));
  Json expenses = Json::array();
  for (int i = 0; i < 100; ++i) {
    expenses.push_back(flow("expense-" + std::to_string(i), "livingExpense", 500.0 * (i + 1)));
  }
  Json investments = Json::array();
  for (int i = 0; i < 20; ++i) {
    investments.push_back({{"id", "invest-" + std::to_string(i)},
                           {"name", "Buy " + std::to_string(i)},
                           {"strategy", "fixedAmount"},
                           {"sourceCashEntityId", "checking_cash"},
                           {"targetInvestmentAccountId", "brokerage"},
                           {"frequency", "monthly"},
                           {"amount", 100.0 * (i + 1)},
                           {"inflationAdjusted", true}});
  }
  // Dates are stored as milliseconds since the epoch.
  return {{"id", "plan-large"},
          {"name", "Two hundred rows"},
          {"startDate", engine::DateTime::utc(2026, 1, 1).millisecondsSinceEpoch()},
          {"endDate", engine::DateTime::utc(2070, 12, 31).millisecondsSinceEpoch()},
          {"incomes", incomes},
          {"expenses", expenses},
          {"autoInvestments", investments}};
}

// Decodes anew on each call, so the same document passed twice gives equal plans in distinct
// objects.
inline engine::FinancialPlanPtr planOf(const Json& document) {
  return std::make_shared<const engine::FinancialPlan>(engine::FinancialPlan::decode(document).plan);
}

}  // namespace kestrova::bench
