#pragma once

#include <optional>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/solver/solver_domain.h"
#include "engine/solver/solver_mutation.h"
#include "engine/solver/solver_variable_type.h"

namespace kestrova::engine {

// The assumption whose yearly rate an assumption-rate candidate replaces.
enum class SolverAssumptionTarget { capitalGrowthRate };

inline constexpr EnumNames<SolverAssumptionTarget, 1> solverAssumptionTargetNames{"SolverAssumptionTarget",
                                                                                  {"capitalGrowthRate"}};

inline std::string_view jsonName(SolverAssumptionTarget value) {
  return solverAssumptionTargetNames.name(value);
}

// The yearly capital growth rate of the plan's stocks. Never asked for on its own: the
// total-stock-return variable turns its candidate into a growth rate and applies it through this.
struct AssumptionRateVariable {
  SolverAssumptionTarget target = SolverAssumptionTarget::capitalGrowthRate;
  // The volatility a random-market candidate keeps while its mean moves.
  std::optional<double> annualStandardDeviation;
  SolverDomain domain;

  SolverVariableType type() const { return SolverVariableType::assumptionRate; }
  // The plan's capital-growth generators give way to one new generator, placed last, at `rate`:
  // random under random markets when a deviation is known (this one's, else the plan's random
  // generator's), constant otherwise. The mutation's overrides hold that generator alone.
  // TypeError for a stored deviation that is no number; ArgumentError from the generator.
  SolverMutation apply(const SolverMutationContext& context, double rate) const;
  // {"type", "target", "annualStandardDeviation" (when held), "domain"}.
  Json toJson() const;
};

}  // namespace kestrova::engine
