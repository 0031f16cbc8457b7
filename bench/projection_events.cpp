/*
 * Counts the events of a plan's projection by running its execution to the end and reading the
 * statistics afterwards, so a run ended by a StateError still gives its count.
 */
#include "bench/projection_events.h"

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/setup/financial_plan_runner.h"

namespace kestrova::bench {

int64_t processAll(engine::PlanExecution& execution) {
  try {
    execution.processAll();
  } catch (const engine::StateError&) {
  }
  return execution.stats().processedEvents;
}

int64_t projectionEvents(const ManyItemsPlan& inputs) {
  const engine::FinancialPlanRunner runner(inputs.plan, inputs.state, engine::PlanExecutionPrecision{},
                                           KESTROVA_RULE_PACKS, inputs.household);
  // The execution is a temporary of this statement, so the runner that made it outlives it.
  return processAll(*runner.createExecution({.emitSummaries = true}));
}

}  // namespace kestrova::bench
