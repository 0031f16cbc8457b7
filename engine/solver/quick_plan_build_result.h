#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/solver/resolved_quick_plan_inputs.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// What a questionnaire becomes.
struct QuickPlanBuildResult {
  static constexpr std::string_view totalSavingsOverriddenWarning = "quickInputs.totalSavingsOverriddenByCurrentState";

  FinancialPlanPtr plan;
  CurrentFinancialState currentFinancialState;
  UserAccountContext userContext;
  ResolvedQuickPlanInputs resolvedInputs;
  // The factory parameters of random markets for the plan's assumptions; a JSON object.
  Json randomFactoryParams = Json::object();
  std::vector<std::string> warnings;

  // "plan", "currentDate", "currentFinancialState", "userContext", "resolvedInputs",
  // "randomFactoryParams", then "warnings" when not empty.
  Json toJson() const;
};

struct QuickPlanBirthDate {
  int64_t year = 0;
  int64_t month = 1;
};

// A made-up member's birth month: six months before the as-of month, `currentAge` years earlier.
QuickPlanBirthDate quickPlanBirthDate(int64_t currentAge, const DateTime& asOf);
// A member with this id, no name, born as quickPlanBirthDate says.
UserProfile quickPlanUserProfile(int64_t currentAge, const DateTime& asOf, std::string id);

}  // namespace kestrova::engine
