/*
 * Searches a list of assumptions for one kind and turns a missing one into an error that names the
 * kind and its place in a plan document.
 */
#include "engine/runner/assumption_lookup.h"

#include <algorithm>

#include "engine/plan/financial_plan.h"

namespace kestrova::engine {

MissingAssumptionException::MissingAssumptionException(AssumptionKind kind)
    : KestrovaError("Required assumption of type " + std::string(assumptionTypeName(kind)) +
                    " not found in assumptions list"),
      kind_(kind) {}

std::string MissingAssumptionException::planDocumentPath() const {
  // A kind without a key of its own is reported at the path of the whole group.
  const auto key = planAssumptionKey(kind_);
  return key ? "plan.assumptions." + std::string(*key) : "plan.assumptions";
}

std::optional<FinancialAssumption> lastAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                        AssumptionKind kind) {
  // Searching from the back makes the last entry win: of two matches at places 0 and 3, the one at
  // 3 is returned.
  const auto found = std::find_if(assumptions.rbegin(), assumptions.rend(),
                                  [kind](const FinancialAssumption& assumption) { return assumption.kind == kind; });
  if (found == assumptions.rend()) return std::nullopt;
  return *found;
}

FinancialAssumption requiredAssumptionOfType(const std::vector<FinancialAssumption>& assumptions, AssumptionKind kind) {
  if (auto assumption = lastAssumptionOfType(assumptions, kind)) return *assumption;
  throw MissingAssumptionException(kind);
}

}  // namespace kestrova::engine
