#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/base/json.h"
#include "engine/solver/solver_constraint_result.h"
#include "engine/solver/solver_evaluation.h"

namespace kestrova::engine {

// At least this share of the simulated paths must succeed.
struct MinSuccessRate {
  static constexpr double minimumThreshold = 0.7;

  std::string id;
  double threshold = 0.9;

  // ArgumentError "<label>[<id>].threshold …" for a threshold outside [0, 1] or below 0.7.
  void validate(std::string_view label) const;
  // Satisfied when the success rate is at least the threshold (NaN fails).
  SolverConstraintResult evaluate(const SolverEvaluation& evaluation) const;
  // {"id", "type": "minSuccessRate", "threshold"}.
  Json toJson() const;
};

// The projection keeps money to the end: every evaluated run succeeds.
struct ProjectionNeverDepletes {
  std::string id;

  void validate(std::string_view) const {}
  SolverConstraintResult evaluate(const SolverEvaluation& evaluation) const;
  // {"id", "type": "projectionNeverDepletes"}.
  Json toJson() const;
};

// A condition every candidate must meet.
using SolverConstraint = std::variant<MinSuccessRate, ProjectionNeverDepletes>;

const std::string& constraintId(const SolverConstraint& constraint);
// Whether the condition reads a distribution of simulated paths.
bool needsDistribution(const SolverConstraint& constraint);
void validateConstraint(const SolverConstraint& constraint, std::string_view label);
SolverConstraintResult evaluateConstraint(const SolverConstraint& constraint, const SolverEvaluation& evaluation);
Json constraintToJson(const SolverConstraint& constraint);

// A fraction as a percentage with one decimal: 0.9 gives "90.0%".
std::string percentText(double fraction);

}  // namespace kestrova::engine
