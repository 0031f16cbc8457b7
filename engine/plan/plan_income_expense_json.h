#pragma once

#include <memory>
#include <string>

#include "engine/base/json.h"
#include "engine/plan/plan_decode_context.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

// The elements of the plan document's "incomes" and "expenses" arrays: their writers, and the
// entry readers the tolerant decoder hands to plandecode::parseListItems.
namespace kestrova::engine {

// Six keys always ("id", "name", "type", "annualAmount", "frequency", "inflationAdjusted"),
// then each set field. Current value, inflation-adjusted value and origin are not written.
Json incomeToPlanJson(const Income& income);
// As incomes, with "isReimbursable" always written.
Json expenseToPlanJson(const Expense& expense);

// Repairs a copy of one list element, recording each repair on `path` (the entry's path), then
// reads it strictly. Throws when the entry cannot be kept: not an object, no usable "id", or a
// strict read that fails.
std::shared_ptr<const Income> decodePlanIncome(const Json& element, const std::string& path,
                                               PlanDecodeContext& context);
std::shared_ptr<const Expense> decodePlanExpense(const Json& element, const std::string& path,
                                                 PlanDecodeContext& context);

}  // namespace kestrova::engine
