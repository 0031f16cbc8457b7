#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/function_ref.h"
#include "engine/base/json.h"
#include "engine/state/entity.h"
#include "engine/state/income_type.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/us_tax_expense_details.h"

namespace kestrova::engine {

// Above 0, or NaN: the test for charging an amount and emitting its expense.
inline bool positiveOrNan(double value) {
  return value > 0 || std::isnan(value);
}

// The annual expense of one tax component: id "<id_prefix>_<status key>_<year>", name
// "<label> <year>", amount as value, inflation-adjusted value and annual amount, starting at
// the tax event, notes the compact JSON of `details` (none when `details` is null). The descriptor comes from the pack
// and its absence fails with the pack's error.
EntityPtr usTaxExpense(const TaxRulePack& pack, std::string_view component, TaxFilingStatus filingStatus, int64_t year,
                       double amount, const Json& details, const DateTime& time,
                       ExpenseType type = ExpenseType::customExpense);

// Keeps the expense of `component` at `amount` in `step` as `evaluation`, which keeps expenses,
// asks: usTaxExpense's entity for the evaluation's filing status, year and time, with notes made
// from the typed details `details` gives, asked for only when the evaluation builds details; or
// its figure. The descriptor's absence fails alike in both.
void keepUsTaxExpense(TaxEntityCalculation& step, const UsTaxEvaluation& evaluation, const TaxRulePack& pack,
                      std::string_view component, double amount, FunctionRef<UsTaxExpenseDetails()> details,
                      ExpenseType type = ExpenseType::customExpense);

}  // namespace kestrova::engine
