/*
 * Sets a plan up once and turns each execution of it into a run record. The constructor moves plan
 * and state to the run start, resolves the date anchors, checks the end date and builds a runner
 * that stays const from then on. Each run takes a new execution from that runner, drives it to its
 * end and reads the record off it. Running out of money can show as an exception or as the
 * execution's terminated flag, and both give the same status and stop reason.
 */
#include "engine/api/prepared_plan_run.h"

#include <utility>
#include <vector>

#include "engine/api/out_of_funds_stop.h"
#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/schedule/plan_run_window.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

namespace {

struct PlanAtRunStart {
  CurrentFinancialState state;
  FinancialPlan plan;
};

PlanAtRunStart moveToRunStart(const FinancialPlan& plan, const CurrentFinancialState& state,
                              const std::optional<DateTime>& runStart) {
  // Without a run start both are copied unchanged, so the plan keeps its own start date and the
  // state its current date.
  if (!runStart) return {state, plan};
  const DateTime start = runStart->toUtc();
  std::vector<AssumptionGeneratorPtr> generators;
  for (const AssumptionGeneratorPtr& generator : plan.assumptionGenerators) {
    // Constant inflation holds its own start date, so it is rebuilt at the same rate from the new
    // start; passed on as it was, it would still count from the old date. Other generators are
    // shared with the caller's plan through their pointers.
    if (const auto* inflation = dynamic_cast<const ConstantInflationGenerator*>(generator.get())) {
      generators.push_back(std::make_shared<ConstantInflationGenerator>(inflation->rate(), start));
    } else {
      generators.push_back(generator);
    }
  }
  return {state.copyWith({.currentDate = start}),
          plan.copyWith({.startDate = start, .assumptionGenerators = std::move(generators)})};
}

std::unique_ptr<const FinancialPlanRunner> makeRunner(const FinancialPlan& plan,
                                                      const CurrentFinancialState& currentFinancialState,
                                                      const std::optional<std::string>& taxRulePackFolder,
                                                      const std::optional<UserAccountContext>& userContext,
                                                      const std::optional<DateTime>& runStart) {
  PlanAtRunStart moved = moveToRunStart(plan, currentFinancialState, runStart);
  // Anchors are resolved after the move, so that the resolution sees the new start date.
  const FinancialPlanPtr anchored = resolveDateAnchors(std::make_shared<const FinancialPlan>(std::move(moved.plan)),
                                                       userContext ? &*userContext : nullptr);
  // The end date is read from the anchored plan, and the check has to come before the return below
  // moves the state away.
  requirePlanEndsAfterRunStart(resolvePlanRuntimeEndDate(*anchored, userContext ? &*userContext : nullptr),
                               moved.state.currentDate);
  return std::make_unique<const FinancialPlanRunner>(*anchored, std::move(moved.state), PlanExecutionPrecision{},
                                                     taxRulePackFolder, userContext);
}

void markOutOfFunds(PlanProjectionRun& run, std::optional<DateTime> stoppedAt) {
  run.status = PlanProjectionStatus::outOfFunds;
  run.stoppedAt = std::move(stoppedAt);
  run.stopReason = "insufficient_funds";
}

}  // namespace

PreparedPlanRun::PreparedPlanRun(const FinancialPlan& plan, const CurrentFinancialState& currentFinancialState,
                                 const std::optional<std::string>& taxRulePackFolder,
                                 const std::optional<UserAccountContext>& userContext,
                                 const std::optional<DateTime>& runStart)
    : planId_(plan.id),
      planName_(plan.name),
      runner_(makeRunner(plan, currentFinancialState,
                         taxRulePackFolder ? taxRulePackFolder : TaxRulePackRepository::defaultDirectory(), userContext,
                         runStart)) {}

PlanProjectionRun PreparedPlanRun::run(const PlanExecutionOutputs& outputs, RunScratch* scratch) const {
  const std::unique_ptr<PlanExecution> execution = runner_->createExecution(outputs, std::nullopt, scratch);
  return runToTheEnd(*execution);
}

PlanProjectionRun PreparedPlanRun::runToTheEnd(PlanExecution& execution) const {
  try {
    execution.processAll();
  } catch (const InsufficientFundsError& failed) {
    OutOfFundsStop stop = OutOfFundsStop::of(failed);
    // The record is built from the execution as the failure left it, so the snapshots and
    // summaries gathered up to the stop are kept.
    PlanProjectionRun run = projectionRun(execution);
    markOutOfFunds(run, stop.eventTime);
    run.stopDetails = std::move(stop.details);
    return run;
  }
  PlanProjectionRun run = projectionRun(execution);
  // An execution can also end early without throwing. There is no error to take a time from then,
  // so the last snapshot's time stands in and stopDetails stays unset.
  if (execution.terminated()) markOutOfFunds(run, execution.lastSnapshotTime());
  return run;
}

PlanProjectionRun PreparedPlanRun::projectionRun(const PlanExecution& execution) const {
  const auto& entities = execution.currentEntities();
  // Dates and generators come from the runner, not from the caller's arguments, so they are the
  // moved and anchored ones.
  return PlanProjectionRun{
      .runId = planId_ + "_" + std::to_string(DateTime::now().millisecondsSinceEpoch()),
      .baseSnapshot = runner_->startSnapshot(),
      .snapshots = execution.snapshots(),
      .summaries = execution.summaries(),
      .finalFinancialSnapshot = execution.finalFinancialSnapshot(),
      .assumptionGenerators = runner_->plan().assumptionGenerators,
      .startDate = runner_->currentFinancialState().currentDate,
      .endDate = runner_->plan().endDate,
      .runDate = DateTime::now().toLocal(),
      .description = "API run for " + planName_,
      .terminalPeriodCount = execution.periodCount(),
      .terminalNetWorth = entities.netWorth(),
      .terminalNetWorthInflationAdjusted = entities.inflationAdjustedNetWorth(),
      .terminalRelativeInflationIndex = execution.inflationIndex(),
      .terminalSnapshotTime = execution.lastSnapshotTime(),
  };
}

}  // namespace kestrova::engine
