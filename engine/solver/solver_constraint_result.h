#pragma once

#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/solver/solver_constraint_type.h"

namespace kestrova::engine {

// How one constraint judged one candidate.
struct SolverConstraintResult {
  std::string constraintId;
  SolverConstraintType type = SolverConstraintType::minSuccessRate;
  bool satisfied = false;
  double observed = 0;
  double threshold = 0;
  // Why it was not satisfied.
  std::optional<std::string> reason;

  // "constraintId", "type", "satisfied", "observed", "threshold", then "reason" when present.
  Json toJson() const;
  // Tolerant reader: missing values take their defaults; "neverDepletes" reads as
  // projectionNeverDepletes. ArgumentError for a type that is missing or names no kind,
  // TypeError for a value of the wrong kind.
  static SolverConstraintResult fromJson(const Json& json);

  bool operator==(const SolverConstraintResult&) const = default;
};

}  // namespace kestrova::engine
