#pragma once

#include <string>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// The name a new plan gets when the user leaves the field blank.
inline constexpr const char* defaultNewPlanName = "New Plan";

// A plan as the "New Plan" dialog creates it in `currentYear` (local): from January 1 of that
// year, one milestone per household member (retiring at 65 in the birth month, provided for
// to 95), ending with the household's longest life, else December 31 thirty years on; default
// assumptions and policies, nothing else. A blank name becomes "New Plan".
engine::FinancialPlan newPlan(std::string id, const std::string& name, const engine::UserAccountContext* household,
                              int64_t currentYear);

}  // namespace kestrova::app
