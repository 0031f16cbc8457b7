#include "engine/api/finance_engine_api.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/api/out_of_funds_stop.h"
#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/runner/plan_run_window.h"
#include "engine/simulation/simulation_worker.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

namespace {

struct PreparedRun {
  CurrentFinancialState state;
  FinancialPlan plan;
};

// With a run start, the plan starts then and constant inflation counts from then.
PreparedRun prepareForRunStart(const FinancialPlan& plan, const CurrentFinancialState& state,
                               const std::optional<DateTime>& runStart) {
  if (!runStart) return {state, plan};
  const DateTime start = runStart->toUtc();
  std::vector<AssumptionGeneratorPtr> generators;
  for (const AssumptionGeneratorPtr& generator : plan.assumptionGenerators) {
    if (const auto* inflation = dynamic_cast<const ConstantInflationGenerator*>(generator.get())) {
      generators.push_back(std::make_shared<ConstantInflationGenerator>(inflation->rate(), start));
    } else {
      generators.push_back(generator);
    }
  }
  return {state.copyWith({.currentDate = start}),
          plan.copyWith({.startDate = start, .assumptionGenerators = std::move(generators)})};
}

PlanProjectionRun buildProjectionRun(const PlanExecution& execution, const FinancialPlanRunner& runner,
                                     const FinancialPlan& plan) {
  const auto& entities = execution.currentEntitiesById();
  return PlanProjectionRun{
      .runId = plan.id + "_" + std::to_string(DateTime::now().millisecondsSinceEpoch()),
      .baseSnapshot = runner.startSnapshot(),
      .snapshots = execution.snapshots(),
      .summaries = execution.summaries(),
      .finalFinancialSnapshot = execution.finalFinancialSnapshot(),
      .assumptionGenerators = runner.plan().assumptionGenerators,
      .startDate = runner.currentFinancialState().currentDate,
      .endDate = runner.plan().endDate,
      .runDate = DateTime::now().toLocal(),
      .description = "API run for " + plan.name,
      .terminalPeriodCount = execution.periodCount(),
      .terminalNetWorth = netWorthOf(entities),
      .terminalNetWorthInflationAdjusted = netWorthOf(entities, &Entity::inflationAdjustedValue),
      .terminalRelativeInflationIndex = execution.inflationIndex(),
      .terminalSnapshotTime = execution.lastSnapshotTime(),
  };
}

void markOutOfFunds(PlanProjectionRun& run, std::optional<DateTime> stoppedAt) {
  run.status = PlanProjectionStatus::outOfFunds;
  run.stoppedAt = std::move(stoppedAt);
  run.stopReason = "insufficient_funds";
}

// Runs the execution to its end and builds its run record; a failed payment ends it as outOfFunds.
PlanProjectionRun runToTheEnd(PlanExecution& execution, const FinancialPlanRunner& runner, const FinancialPlan& plan) {
  try {
    execution.processAll();
  } catch (const std::exception& error) {
    std::optional<OutOfFundsStop> stop = OutOfFundsStop::parse(error);
    if (!stop) throw;
    PlanProjectionRun run = buildProjectionRun(execution, runner, plan);
    markOutOfFunds(run, stop->eventTime ? stop->eventTime : execution.lastSnapshotTime());
    run.stopDetails = std::move(stop->details);
    return run;
  }
  PlanProjectionRun run = buildProjectionRun(execution, runner, plan);
  if (execution.terminated()) markOutOfFunds(run, execution.lastSnapshotTime());
  return run;
}

}  // namespace

PlanProjectionRun FinanceEngineApi::runPlan(const FinancialPlan& plan,
                                            const CurrentFinancialState& currentFinancialState,
                                            const std::optional<std::string>& taxRulePackBaseDirectory,
                                            const std::optional<UserAccountContext>& userContext,
                                            const RunPlanOptions& options) {
  if (options.batchMode && options.emitDetailedSnapshots) {
    throw ArgumentError("A batch-mode run keeps no detailed snapshots.");
  }
  PreparedRun prepared = prepareForRunStart(plan, currentFinancialState, options.runStart);
  const FinancialPlanPtr anchored = resolveDateAnchors(std::make_shared<const FinancialPlan>(std::move(prepared.plan)),
                                                       userContext ? &*userContext : nullptr);
  requirePlanEndsAfterRunStart(resolvePlanRuntimeEndDate(*anchored, userContext ? &*userContext : nullptr),
                               prepared.state.currentDate);
  const std::optional<std::string>& rulePackFolder =
      taxRulePackBaseDirectory ? taxRulePackBaseDirectory : TaxRulePackRepository::defaultDirectory();
  const auto makeRunner = [&] {
    return FinancialPlanRunner(*anchored, prepared.state, PlanExecutionPrecision{}, rulePackFolder, userContext);
  };
  if (!options.batchMode) {
    const FinancialPlanRunner runner = makeRunner();
    const std::unique_ptr<PlanExecution> execution = runner.createExecution(
        {.emitSnapshots = options.emitDetailedSnapshots, .emitSummaries = true, .emitFinancialSnapshots = true});
    return runToTheEnd(*execution, runner, plan);
  }
  std::optional<PlanProjectionRun> replayed;
  // The first run drains the schedule into the cache and the second replays it, as a
  // simulation's later runs do.
  withSharedEventSchedule([&] {
    const FinancialPlanRunner drainingRunner = makeRunner();
    runToTheEnd(*drainingRunner.createExecution({}), drainingRunner, plan);
    const FinancialPlanRunner runner = makeRunner();
    const std::unique_ptr<PlanExecution> execution = runner.createExecution({});
    if (!execution->replaysSharedSchedule()) {
      throw StateError("The batch run found no shared event schedule to replay.");
    }
    replayed = runToTheEnd(*execution, runner, plan);
  });
  return std::move(*replayed);
}

std::vector<LocalTaxJurisdictionEntry> FinanceEngineApi::listLocalTaxJurisdictions(
    const std::optional<std::string>& taxRulePackBaseDirectory) {
  const TaxRulePackRepository repository(taxRulePackBaseDirectory);
  std::vector<LocalTaxJurisdictionEntry> entries = repository.manifest()->localJurisdictions;
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::tie(a.key.region(), a.name) < std::tie(b.key.region(), b.name);
  });
  return entries;
}

}  // namespace kestrova::engine
