#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// One plan made ready to run as the engine's outward door runs it: moved to the run start, its
// date anchors resolved and the runner set up, once. Runs it in turn as often as asked, each run
// as if it were the first, as a simulation's worker repeats one set-up.
class PreparedPlanRun {
 public:
  // Taxed with the rule packs of the given folder, else of the default one, else none. With a
  // run start, the plan starts then and constant inflation counts from then. Throws the anchor
  // resolution's and the runner's set-up errors.
  PreparedPlanRun(const FinancialPlan& plan, const CurrentFinancialState& currentFinancialState,
                  const std::optional<std::string>& taxRulePackFolder,
                  const std::optional<UserAccountContext>& userContext, const std::optional<DateTime>& runStart);
  PreparedPlanRun(const PreparedPlanRun&) = delete;
  PreparedPlanRun& operator=(const PreparedPlanRun&) = delete;

  // Runs the plan to its end and builds its run record; a run that runs out of money comes back
  // with status outOfFunds and the stop's details, any other error is thrown. Runs made one after
  // another may be lent one scratch, as a simulation's worker lends its runs.
  PlanProjectionRun run(const PlanExecutionOutputs& outputs, RunScratch* scratch = nullptr) const;

 private:
  PlanProjectionRun runToTheEnd(PlanExecution& execution) const;
  PlanProjectionRun projectionRun(const PlanExecution& execution) const;

  std::string planId_;
  std::string planName_;
  std::unique_ptr<const FinancialPlanRunner> runner_;
};

}  // namespace kestrova::engine
