/*
 * Turns away a solver request that cannot give a meaningful answer before any search starts, and
 * also copies requests and writes them as JSON. The checks run in a fixed order and stop at the
 * first ArgumentError: each part on its own first, then the helpers that compare parts with one
 * another, and the variable against the plan last. The helpers read the request without changing
 * it and rely on the earlier steps, so a later check can assume a run count that was given is
 * within bounds.
 */
#include "engine/solver/solver_request.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_seed_stride.h"

namespace kestrova::engine {

namespace {

// The run count may be unset when a mismatch is reported, so the message needs a text for that
// case as well.
std::string countText(const std::optional<int64_t>& count) {
  return count ? std::to_string(*count) : "null";
}

void checkRunCountFidelity(const SolverEvaluationSettings& evaluation) {
  const auto check = [&evaluation](std::string_view field, const std::optional<int64_t>& count) {
    // An unset count passes. The comparison is between optionals, so a given count never equals an
    // unset runCount: 500 against no runCount is refused just like 250 against 500.
    if (!count || count == evaluation.runCount) return;
    throw ArgumentError("solver.evaluation." + std::string(field) + " (" + std::to_string(*count) +
                        ") must equal solver.evaluation.runCount (" + countText(evaluation.runCount) +
                        "). Reduced-fidelity search is not implemented: a lower run count is a different function "
                        "over a smaller sample of the same paths, so candidates evaluated at different run counts "
                        "cannot be compared.");
  };
  // The search count goes first, so it is the one reported when both differ from the run count.
  check("searchRunCount", evaluation.searchRunCount);
  check("verifyRunCount", evaluation.verifyRunCount);
}

void checkSimulatorCompatibility(const SolverRequest& request) {
  const bool isReturnVariable = request.variable->type() == SolverVariableType::totalStockReturn;
  const bool hasStandardDeviation = request.variable->annualStandardDeviation().has_value();
  switch (request.evaluation.simulator) {
    case SolverSimulator::infer:
      // This applies to every variable type, and it comes before the distribution check, so a
      // return variable with a deviation gets this message even when its constraints need a
      // distribution.
      if (hasStandardDeviation) {
        throw ArgumentError(
            "solver.variable.annualStandardDeviation is only used by randomAnnualRate. Set "
            "solver.evaluation.simulator explicitly to randomAnnualRate.");
      }
      // Only the combination is refused. A return variable with projection-only constraints
      // passes, and so does a spending variable with a success rate.
      if (isReturnVariable && request.needsDistribution()) {
        throw ArgumentError(
            "solver.evaluation.simulator cannot be inferred for a distribution-backed rate solve: infer would "
            "choose historicalBlockBootstrap, where the return variable has nothing to bind to. Use "
            "randomAnnualRate and select solver.variable.annualStandardDeviation.");
      }
      return;
    case SolverSimulator::deterministic:
      if (hasStandardDeviation) {
        throw ArgumentError(
            "solver.variable.annualStandardDeviation is ignored by a deterministic projection. Remove it or use "
            "randomAnnualRate.");
      }
      // A minimum success rate is the one kind that reads a distribution.
      for (const auto& constraint : request.constraints) {
        // get_if yields null for the other constraint kinds, so those are skipped and the first
        // success rate in list order is named.
        if (const auto* rate = std::get_if<MinSuccessRate>(&constraint)) {
          throw ArgumentError("solver.evaluation.simulator is deterministic, but constraint \"" + rate->id +
                              "\" asks for a success rate of " + doubleText(rate->threshold) +
                              ". MinSuccessRate describes a distribution of simulated paths; one deterministic "
                              "projection would answer a different question. Use ProjectionNeverDepletes for a "
                              "projection-only survival check.");
        }
      }
      return;
    case SolverSimulator::randomAnnualRate:
      if (isReturnVariable && !hasStandardDeviation) {
        throw ArgumentError(
            "solver.variable.annualStandardDeviation is required for an rate solve under randomAnnualRate. It is "
            "the annual volatility held fixed while the solver varies the mean.");
      }
      return;
    case SolverSimulator::historicalBlockBootstrap:
      // A standard deviation makes no difference here: the return variable is refused with or
      // without one.
      if (isReturnVariable) {
        throw ArgumentError(
            "solver.evaluation.simulator is historicalBlockBootstrap, which sources returns from market history, "
            "so solver.variable has nothing to bind to. Solve for a required return under randomAnnualRate or "
            "deterministic.");
      }
      return;
  }
}

// Every run of a candidate is seeded baseSeed + stride * runIndex; a seed past the 63-bit range
// would make the engine drop the seed and re-randomise between candidates. Counted on the runs a
// candidate really makes.
void checkSeedSafety(const SolverSearchOptions& options, int64_t runCount) {
  if (!options.baseSeed) return;
  const int64_t seed = *options.baseSeed;
  // The last run has index runCount - 1. For 500 runs it adds 499 * 1048583 = 523242917, so
  // 9223372036331532890 is the largest seed that passes; a single run adds nothing, so every
  // non-negative seed fits.
  if (seed >= 0 && seedsFitFrom(seed, runCount)) return;
  throw ArgumentError("solver.options.baseSeed (" + std::to_string(seed) + ") is too large for a run count of " +
                      std::to_string(runCount) + ": per-run seeds are baseSeed + " +
                      std::to_string(simulationSeedStride) +
                      " * runIndex, and the last one would leave 63-bit range. The engine would silently fall back "
                      "to unseeded runs, which re-randomise between candidates and break the search. Use a smaller "
                      "seed.");
}

}  // namespace

SolverRequest SolverRequest::copyWith(SolverVariablePtr newVariable,
                                      std::optional<SolverSearchOptions> newOptions) const {
  SolverRequest copy = *this;
  copy.variable = std::move(newVariable);
  // Leaving the options out keeps the current ones. Nothing is validated here, so the copy needs
  // its own validate call if the new parts have not been checked.
  if (newOptions) copy.options = std::move(*newOptions);
  return copy;
}

bool SolverRequest::needsDistribution() const {
  // The engine:: qualifier is required: inside the member the plain name would find this method,
  // not the free function that takes a constraint. An empty list gives false.
  return std::any_of(constraints.begin(), constraints.end(),
                     [](const SolverConstraint& constraint) { return engine::needsDistribution(constraint); });
}

void SolverRequest::validate(const FinancialPlanPtr& plan, const std::optional<UserAccountContext>& userContext) const {
  const std::string variableLabel = "solver.variable";
  // The variable is dereferenced without a null check, so it must be set before validate is
  // called.
  variable->validate(variableLabel);
  if (!variable->supportsObjective(objective)) {
    throw ArgumentError(variableLabel + " " + std::string(jsonName(variable->type())) + " does not support the " +
                        std::string(jsonName(objective)) + " objective");
  }
  options.validate("solver.options");
  if (constraints.empty()) {
    throw ArgumentError(
        "solver.constraints must contain at least one constraint; with none, every candidate is feasible and the "
        "answer is the domain bound");
  }
  for (const auto& constraint : constraints) validateConstraint(constraint, "solver.constraints");
  if (evaluation.criteria.empty()) throw ArgumentError("solver.evaluation.criteria must be non-empty");
  // An unset run count skips both bounds. They come before the fidelity and seed checks, so a
  // count such as -3 is reported for what it is and not as a mismatch.
  if (evaluation.runCount && *evaluation.runCount < 1) {
    throw ArgumentError("solver.evaluation.runCount must be positive, got " + std::to_string(*evaluation.runCount));
  }
  // The candidates' simulations would refuse these mid-search; refused here, the answer says why.
  if (evaluation.runCount && *evaluation.runCount > SimulationRequest::maxRunCount) {
    throw ArgumentError("solver.evaluation.runCount must be at most " + std::to_string(SimulationRequest::maxRunCount) +
                        ", got " + std::to_string(*evaluation.runCount));
  }
  if (evaluation.parallelism < 1) {
    throw ArgumentError("solver.evaluation.parallelism must be positive, got " +
                        std::to_string(evaluation.parallelism));
  }
  checkRunCountFidelity(evaluation);
  checkSimulatorCompatibility(*this);
  // The effective count is used because runCount may be unset while the candidates still make
  // runs, and each of those needs a seed in range.
  checkSeedSafety(options, evaluation.stochasticRunCount());
  variable->validateAgainstPlan(plan, variableLabel, userContext);
}

Json SolverRequest::toJson() const {
  Json json = Json::object();
  json["planSource"] = planSourceToJson(planSource);
  json["objective"] = jsonName(objective);
  json["variable"] = variable->toJson();
  // Starting from an array makes an empty constraint list come out as [] and keeps the constraints
  // in request order.
  Json constraintsJson = Json::array();
  for (const auto& constraint : constraints) constraintsJson.push_back(constraintToJson(constraint));
  json["constraints"] = std::move(constraintsJson);
  json["evaluation"] = evaluation.toJson();
  json["options"] = options.toJson();
  return json;
}

}  // namespace kestrova::engine
