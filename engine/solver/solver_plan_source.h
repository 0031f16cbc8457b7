#pragma once

#include <variant>

#include "engine/base/json.h"
#include "engine/solver/quick_plan_inputs.h"

namespace kestrova::engine {

// The plan the caller hands to the solver with the request.
struct ExistingPlanSource {};

// A plan the solver builds from the quick-numbers questionnaire.
struct QuickInputsPlanSource {
  QuickPlanInputs inputs;
};

using SolverPlanSource = std::variant<ExistingPlanSource, QuickInputsPlanSource>;

// {"type": "existingPlan"} or {"type": "quickInputs", "inputs"}.
Json planSourceToJson(const SolverPlanSource& source);

}  // namespace kestrova::engine
