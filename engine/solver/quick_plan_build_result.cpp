/*
 * Turns a finished quick plan build into one JSON document, asking each part for its own JSON; the
 * plan pointer is dereferenced, so it must be set first.
 */
#include "engine/solver/quick_plan_build_result.h"

namespace kestrova::engine {

Json QuickPlanBuildResult::toJson() const {
  Json json{{"plan", plan->toJson()},
            {"currentDate", currentFinancialState.currentDate.toIso8601String()},
            {"currentFinancialState", currentFinancialState.toJson()},
            {"userContext", userContext.toJson()},
            {"resolvedInputs", resolvedInputs.toJson()},
            {"randomFactoryParams", randomFactoryParams}};
  if (!warnings.empty()) json["warnings"] = warnings;
  return json;
}

}  // namespace kestrova::engine
