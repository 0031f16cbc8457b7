/*
 * Judges one evaluation against the conditions a solve sets, by comparing its success rate with a
 * bar and giving a reason only on failure. The free functions dispatch over the SolverConstraint
 * variant with std::visit, so a new alternative needs an id, validate, evaluate and toJson.
 * Judging does not recheck the threshold; validateConstraint has to be called for that.
 */
#include "engine/solver/solver_constraint.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

void MinSuccessRate::validate(std::string_view label) const {
  const std::string prefix = std::string(label) + "[" + id + "].threshold";
  // The finite check is needed for NaN, which compares false with everything and would otherwise
  // pass this test and the next one.
  if (!std::isfinite(threshold) || threshold < 0 || threshold > 1) {
    throw ArgumentError(prefix + " must be between 0 and 1, got " + doubleText(threshold));
  }
  // The comparison is strict, so exactly 0.7 is accepted while 0.69 is refused.
  if (threshold < minimumThreshold) {
    throw ArgumentError(prefix + " is " + percentText(threshold) + ", below the minimum of " +
                        std::to_string(roundToInt64(minimumThreshold * 100)) +
                        "%. A plan that succeeds less often than that carries too much risk to put a single "
                        "spending or retirement figure against: the answer would describe a coin flip rather "
                        "than a plan. Raise the bar, or ask a different question.");
  }
}

SolverConstraintResult MinSuccessRate::evaluate(const SolverEvaluation& evaluation) const {
  const double rate = evaluation.successRate;
  // A NaN rate compares false, so it fails.
  const bool satisfied = rate >= threshold;
  // Filled by position, so the order must follow the struct's fields; swapping the two
  // neighbouring doubles would still compile.
  SolverConstraintResult result{id, SolverConstraintType::minSuccessRate, satisfied, rate, threshold, std::nullopt};
  if (!satisfied) {
    result.reason = "success rate " + percentText(rate) + " is below the required " + percentText(threshold);
  }
  return result;
}

Json MinSuccessRate::toJson() const {
  return Json{{"id", id}, {"type", "minSuccessRate"}, {"threshold", threshold}};
}

SolverConstraintResult ProjectionNeverDepletes::evaluate(const SolverEvaluation& evaluation) const {
  const double rate = evaluation.successRate;
  // There is no tolerance: 99 successes in 100 runs give 0.99 and fail.
  const bool satisfied = rate >= 1.0;
  SolverConstraintResult result{id, SolverConstraintType::projectionNeverDepletes, satisfied, rate, 1.0, std::nullopt};
  if (!satisfied) result.reason = "the deterministic projection runs out of money";
  return result;
}

Json ProjectionNeverDepletes::toJson() const {
  return Json{{"id", id}, {"type", "projectionNeverDepletes"}};
}

const std::string& constraintId(const SolverConstraint& constraint) {
  // The explicit return type matters: without it the lambda would return a copy and the function a
  // dangling reference.
  return std::visit([](const auto& kind) -> const std::string& { return kind.id; }, constraint);
}

bool needsDistribution(const SolverConstraint& constraint) {
  // An alternative added later reads as false here until it is named.
  return std::holds_alternative<MinSuccessRate>(constraint);
}

void validateConstraint(const SolverConstraint& constraint, std::string_view label) {
  std::visit([label](const auto& kind) { kind.validate(label); }, constraint);
}

SolverConstraintResult evaluateConstraint(const SolverConstraint& constraint, const SolverEvaluation& evaluation) {
  return std::visit([&evaluation](const auto& kind) { return kind.evaluate(evaluation); }, constraint);
}

Json constraintToJson(const SolverConstraint& constraint) {
  return std::visit([](const auto& kind) { return kind.toJson(); }, constraint);
}

std::string percentText(double fraction) {
  return fixedText(fraction * 100, 1) + "%";
}

}  // namespace kestrova::engine
