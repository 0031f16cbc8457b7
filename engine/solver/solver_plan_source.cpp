/*
 * Writes where a plan comes from as a tagged JSON object; an existing plan gives only its tag.
 */
#include "engine/solver/solver_plan_source.h"

namespace kestrova::engine {

Json planSourceToJson(const SolverPlanSource& source) {
  if (const auto* quick = std::get_if<QuickInputsPlanSource>(&source)) {
    return Json{{"type", "quickInputs"}, {"inputs", quick->inputs.toJson()}};
  }
  return Json{{"type", "existingPlan"}};
}

}  // namespace kestrova::engine
