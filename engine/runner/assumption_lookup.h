#pragma once

#include <optional>
#include <vector>

#include "engine/base/errors.h"
#include "engine/plan/financial_assumption.h"

namespace kestrova::engine {

// A calculator's list of assumptions lacks a kind it cannot do without; ends the run.
KESTROVA_DEFINE_ERROR(MissingAssumptionException, KestrovaError);

// The last assumption of `kind` in the list (a later value of one kind overrides an earlier one).
std::optional<FinancialAssumption> lastAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                                        AssumptionKind kind);

// lastAssumptionOfType, or MissingAssumptionException("Required assumption of type <Kind> not
// found in assumptions list").
FinancialAssumption requiredAssumptionOfType(const std::vector<FinancialAssumption>& assumptions,
                                             AssumptionKind kind);

}  // namespace kestrova::engine
