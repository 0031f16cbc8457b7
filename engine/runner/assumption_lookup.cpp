#include "engine/runner/assumption_lookup.h"

#include <algorithm>
#include <string>

namespace kestrova::engine {

std::optional<FinancialAssumption> lastAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                        AssumptionKind kind) {
  const auto found = std::find_if(assumptions.rbegin(), assumptions.rend(),
                                  [kind](const FinancialAssumption& assumption) { return assumption.kind == kind; });
  if (found == assumptions.rend()) return std::nullopt;
  return *found;
}

FinancialAssumption requiredAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                             AssumptionKind kind) {
  if (auto assumption = lastAssumptionOfType(assumptions, kind)) return *assumption;
  throw MissingAssumptionException("Required assumption of type " + std::string(assumptionTypeName(kind)) +
                                   " not found in assumptions list");
}

}  // namespace kestrova::engine
