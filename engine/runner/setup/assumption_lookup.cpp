/*
 * Builds the message and the plan path reported when a required kind of assumption is absent.
 */
#include "engine/runner/setup/assumption_lookup.h"

#include "engine/plan/financial_plan.h"

namespace kestrova::engine {

MissingAssumptionException::MissingAssumptionException(AssumptionKind kind)
    : KestrovaError("Required assumption of type " + std::string(assumptionTypeName(kind)) +
                    " not found in assumptions list"),
      kind_(kind) {}

std::string MissingAssumptionException::planDocumentPath() const {
  // A kind without a plan key of its own yields the whole assumptions section.
  const auto key = planAssumptionKey(kind_);
  return key ? "plan.assumptions." + std::string(*key) : "plan.assumptions";
}

}  // namespace kestrova::engine
