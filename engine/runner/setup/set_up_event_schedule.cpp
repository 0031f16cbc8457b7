/*
 * Turns a runner's plan and start state into the run's event schedule in compact form. The
 * runner's getters fill the scheduler's parameters, the scheduler is emptied one same-time batch
 * at a time, and each batch is stored with the ends of the groups found in it. The schedule is
 * built at the first request and shared by later ones.
 */
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/runner/schedule/compact_event_schedule.h"
#include "engine/runner/schedule/event_scheduler.h"
#include "engine/runner/schedule/same_time_batch_key.h"
#include "engine/runner/setup/auto_investment_contexts.h"
#include "engine/runner/setup/distribution_rules.h"
#include "engine/runner/setup/financial_plan_runner.h"

namespace kestrova::engine {

namespace {

EventSchedulerParams schedulerParamsOf(const FinancialPlanRunner& runner) {
  const FinancialPlan& plan = runner.plan();
  const CurrentFinancialState& financialState = runner.currentFinancialState();
  // A plan from 1 January with a state of 1 March is reset on 1 March, with a snapshot; a plan
  // that starts on the state's date or later has no reset.
  const std::optional<DateTime> today = plan.startDate.isBefore(financialState.currentDate)
                                            ? std::optional<DateTime>(financialState.currentDate)
                                            : std::nullopt;
  std::vector<EntityPtr> flowEntities;
  for (const IncomePtr& income : runner.effectiveIncomes()) flowEntities.push_back(income);
  for (const ExpensePtr& expense : plan.expenses) flowEntities.push_back(expense);
  return {
      .autoInvestments = plan.autoInvestments,
      .cashPolicyActive = runner.cashPolicyActive(),
      .cashSurplusInvest = plan.cashManagementPolicy->investsSurplus(),
      .endTime = endOfDayTagged(plan.endDate.toUtc(), eventtag::runEnd),
      .precision = runner.precision(),
      .firstRmdYear = firstPotentialRmdYear(runner),
      .householdTransitionYears =
          runner.householdLifecycle().transitionYearsBetween(plan.startDate.year(), plan.endDate.toUtc().year()),
      .flowEntities = std::move(flowEntities),
      .resetDate = today,
      .resetSnapshot = today ? std::optional<FinancialSnapshot>(runner.startSnapshot()) : std::nullopt,
      .rothConversionStrategies = plan.rothConversionStrategies,
      .startDate = plan.startDate,
      .startSnapshot = runner.startSnapshot(),
      .entityHandles = runner.entityHandles(),
  };
}

// The schedule depends on the plan, the start state, the household, the dates and the precision
// alone, never on balances or assumptions; so do the groups, which read the policies and which
// investments take a share of incomes.
CompactEventSchedule drainEventSchedule(const FinancialPlanRunner& runner) {
  EventScheduler scheduler(schedulerParamsOf(runner));
  const OrderedMap<std::string, AutoInvestmentContext> investments = freshAutoInvestmentContexts(runner.plan());
  CompactEventSchedule schedule;
  std::vector<std::optional<SameTimeBatchKey>> keys;
  std::vector<uint32_t> groupEnds;
  // An empty batch means the scheduler has run out. The groups must be found before the append,
  // which reads the ends of this very batch, and finish() follows the last append.
  for (;;) {
    const std::vector<EventPtr> batch = scheduler.moveNextBatchAtSameTime();
    if (batch.empty()) break;
    findSameTimeGroups(batch, runner.incomePolicy(), runner.withdrawalPolicy(), investments, keys, groupEnds);
    schedule.appendBatch(batch, groupEnds);
  }
  schedule.finish();
  return schedule;
}

}  // namespace

// Defined beside the scheduler it drains, so that the set-up needs nothing of the event loop.
const std::shared_ptr<const CompactEventSchedule>& FinancialPlanRunner::eventSchedule() const {
  // Concurrent first callers wait for a single drain. If the drain throws, the flag stays unset
  // and the next call tries again. The reference returned is to the runner's own member, so it
  // must not outlive the runner.
  std::call_once(eventScheduleDrained_,
                 [this] { eventSchedule_ = std::make_shared<const CompactEventSchedule>(drainEventSchedule(*this)); });
  return eventSchedule_;
}

}  // namespace kestrova::engine
