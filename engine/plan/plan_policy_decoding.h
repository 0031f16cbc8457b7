#pragma once

#include <optional>

#include "engine/base/json.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/income_deposit_policy.h"
#include "engine/plan/plan_decode_context.h"
#include "engine/plan/withdrawal_rule.h"

// The funding rules of a plan document: "expensePolicy" with its older twin "taxPolicy",
// "rmdWithdrawalRule" and "incomePolicy". Repairs warn and never fail; the strict reads that
// follow them throw on anything the repairs let through by mistake.
namespace kestrova::engine::plandecode {

struct PlanPolicies {
  ExpenseWithdrawalPolicy expensePolicy;
  std::optional<WithdrawalRule> rmdWithdrawalRule;
  IncomeDepositPolicy incomePolicy;
};

// The whole policy section of a decode: repairs, then each read under its own recovery
// ("Ignored invalid plan data." with the default policy, or no rule).
PlanPolicies decodePlanPolicies(const Json& document, PlanDecodeContext& context);

// A copy of the top-level object with "expensePolicy", "taxPolicy" and "incomePolicy"
// repaired, in this order; every other key is left as it is.
Json sanitizePolicies(const Json& document, PlanDecodeContext& context);

// Strict reads of a repaired top-level object. The expense policy falls back to the older
// "taxPolicy" when "expensePolicy" is not an object, and to the default policy after that.
ExpenseWithdrawalPolicy parseExpensePolicy(const Json& repairedDocument);
IncomeDepositPolicy parseIncomePolicy(const Json& repairedDocument);

// Repairs and reads the document's own "rmdWithdrawalRule"; none when it is absent or unusable.
std::optional<WithdrawalRule> readRmdWithdrawalRule(const Json& document, PlanDecodeContext& context);

}  // namespace kestrova::engine::plandecode
