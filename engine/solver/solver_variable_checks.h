#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/solver/solver_variable.h"

namespace kestrova::engine {

// What several variables check or compute the same way.

// ArgumentError "<label> contains a duplicate: <id>" at the first id that repeats an earlier one.
void rejectDuplicates(const std::vector<std::string>& ids, std::string_view label);

// ArgumentError `messageStart` followed by the ids absent from `presentIds`, in `ids` order,
// joined with ", "; nothing when every id is present.
void rejectMissingIds(const std::vector<std::string>& ids, const std::vector<std::string>& presentIds,
                      std::string_view messageStart);

// Applies the variable at its domain's min and then at its max, so that a plan the variable
// cannot change fails before a search starts; lets the first failure through.
void tryApplyAtDomainEnds(const SolverVariable& variable, const SolverMutationContext& context);

// Raised to `lower` and then lowered to `upper`: unlike std::clamp, bounds that cross give `upper`.
inline double raiseThenLower(double value, double lower, double upper) {
  const double raised = value < lower ? lower : value;
  return raised > upper ? upper : raised;
}

}  // namespace kestrova::engine
