/*
 * Builds success criteria from their configurations and judges one run with each of them.
 * buildSimulationCriteria wraps every configuration in the variant, and the free evaluate uses
 * std::visit to reach the evaluate of the kind held. Both kinds read the run through the context
 * and return a verdict with the figures behind it. A reason is filled in only when the verdict is
 * a failure.
 */
#include "engine/simulation/simulation_success_criterion.h"

#include "engine/simulation/elapsed_months_inclusive.h"

namespace kestrova::engine {

SimulationCriterionResult NeverOutOfFundsCriterion::evaluate(const SimulationCriterionContext& context) const {
  const PlanProjectionRun& run = context.run;
  const auto lastSnapshotTime = run.lastSnapshotTime();
  const bool aborted = run.abortedInTheMiddle();

  Json details = Json::object();
  details["abortedInTheMiddle"] = aborted;
  details["lastSnapshotDate"] = lastSnapshotTime ? Json(lastSnapshotTime->toIso8601String()) : Json(nullptr);
  details["snapshotCount"] = run.periodCount();
  details["finalNetWorth"] = run.finalNetWorth();
  // Both end months count, so 2026-03-15 to 2030-12-31 gives 58; a run without a snapshot time
  // reports 0.
  details["elapsedMonths"] = lastSnapshotTime ? elapsedMonthsInclusive(run.startDate, *lastSnapshotTime) : 0;
  return {.criterionId = id,
          .passed = !aborted,
          .reason = aborted ? std::optional<std::string>("run_aborted_or_non_positive_final_net_worth") : std::nullopt,
          .details = std::move(details)};
}

SimulationCriterionResult MinFinalNetWorthCriterion::evaluate(const SimulationCriterionContext& context) const {
  const PlanProjectionRun& run = context.run;
  // The period count is tested beside this value because a run with no period could otherwise meet
  // a minimum of zero or less.
  const double value =
      basis == SimulationRunRankingBasis::nominal ? run.finalNetWorth() : run.finalNetWorthInflationAdjusted();
  // A value that is not a number never passes.
  const bool passed = run.periodCount() >= 1 && value >= minimumFinalNetWorth;

  Json details = Json::object();
  details["finalNetWorth"] = value;
  details["minimumFinalNetWorth"] = minimumFinalNetWorth;
  details["basis"] = jsonName(basis);
  return {.criterionId = id,
          .passed = passed,
          .reason = passed ? std::nullopt : std::optional<std::string>("final_net_worth_below_minimum"),
          .details = std::move(details)};
}

const std::string& criterionId(const SimulationSuccessCriterion& criterion) {
  // The spelled-out return type keeps the lambda from returning a copy; the reference lives only
  // as long as the criterion.
  return std::visit([](const auto& kind) -> const std::string& { return kind.id; }, criterion);
}

SimulationCriterionResult evaluate(const SimulationSuccessCriterion& criterion,
                                   const SimulationCriterionContext& context) {
  return std::visit([&context](const auto& kind) { return kind.evaluate(context); }, criterion);
}

std::vector<SimulationSuccessCriterion> buildSimulationCriteria(const std::vector<SimulationCriterionConfig>& configs) {
  std::vector<SimulationSuccessCriterion> criteria;
  criteria.reserve(configs.size());
  for (const auto& config : configs) {
    switch (config.type) {
      case SimulationCriterionType::neverOutOfFunds: criteria.emplace_back(NeverOutOfFundsCriterion{config.id}); break;
      case SimulationCriterionType::minFinalNetWorth:
        // Must come before the minimum is dereferenced below: it throws when the configuration has
        // none.
        config.validate();
        criteria.emplace_back(
            MinFinalNetWorthCriterion{config.id, *config.minimumFinalNetWorth(), config.netWorthBasis()});
        break;
    }
  }
  return criteria;
}

}  // namespace kestrova::engine
