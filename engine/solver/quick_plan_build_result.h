#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// Where a resolved quick-plan value came from.
enum class QuickPlanValueSource { provided, existingContext, derived, productDefault };

inline constexpr EnumNames<QuickPlanValueSource, 4> quickPlanValueSourceNames{
    "QuickPlanValueSource", {"provided", "existingContext", "derived", "productDefault"}};

inline std::string_view jsonName(QuickPlanValueSource value) { return quickPlanValueSourceNames.name(value); }
inline std::string textForm(QuickPlanValueSource value) { return quickPlanValueSourceNames.textForm(value); }

// Every value a quick plan was built from, with where it came from.
struct ResolvedQuickPlanInputs {
  static constexpr std::string_view currentEstimatorVersion = "ssa-2026-current-income-proxy";

  // The resolved questionnaire; always a JSON object.
  Json values = Json::object();
  OrderedMap<std::string, QuickPlanValueSource> sources;
  std::string socialSecurityEstimatorVersion{currentEstimatorVersion};

  // "values", "sources" (each the value's name), "socialSecurityEstimatorVersion".
  Json toJson() const;
  // Tolerant: a source that names no value reads as productDefault, a missing version as the
  // current one. TypeError for a version that is not a text.
  static ResolvedQuickPlanInputs fromJson(const Json& json);
};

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
