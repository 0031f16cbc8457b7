#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/base/utc_year_span.h"
#include "engine/results/compact_period_summaries.h"
#include "engine/results/plan_projection_snapshot.h"
#include "engine/results/projection_period_summary.h"
#include "engine/results/tax_key_positions.h"
#include "engine/runner/events/required_minimum_distributions.h"
#include "engine/runner/loop/plan_execution_stats.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/schedule/compact_event_schedule.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"
#include "engine/runner/state/yearly_net_worth_point.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

// One run of a plan: the working state that the event loop changes as it plays the plan's events
// forward, and the outputs it records. Made by FinancialPlanRunner::createExecution, processed
// once, read, dropped. A handler's error leaves it partly processed, and its outputs stay
// readable.
class PlanExecution {
 public:
  PlanExecution(const PlanExecution&) = delete;
  PlanExecution& operator=(const PlanExecution&) = delete;

  // Replays the set-up's schedule to its end or until the money runs out.
  void processAll();
  bool hasMoreEvents() const;

  // The run's entities as they stand now.
  const RunEntities& currentEntities() const { return state_.entities; }
  const std::vector<PlanProjectionSnapshot>& snapshots() const { return snapshots_; }
  // The kept summaries with their maps, built at the first ask for each.
  const std::vector<ProjectionPeriodSummary>& summaries() const;
  const CompactPeriodSummaries& keptSummaries() const { return summaries_; }
  // Hands the summaries over to a caller done with the run, which keeps none after.
  CompactPeriodSummaries takeKeptSummaries();
  const std::vector<YearlyNetWorthPoint>& yearlyNetWorth() const { return yearlyNetWorth_; }
  const PlanExecutionStats& stats() const { return stats_; }
  // The run's memory beside its holdings.
  const RunContext& context() const { return context_; }
  const std::optional<FinancialSnapshot>& finalFinancialSnapshot() const { return finalFinancialSnapshot_; }
  const std::optional<DateTime>& terminalSnapshotTime() const { return terminalSnapshotTime_; }
  // The last year end the run closed, else the date of its last financial snapshot.
  std::optional<DateTime> lastSnapshotTime() const {
    if (terminalSnapshotTime_) return terminalSnapshotTime_;
    if (finalFinancialSnapshot_) return finalFinancialSnapshot_->date;
    return std::nullopt;
  }
  int64_t periodCount() const { return periodCount_; }
  bool terminated() const { return terminated_; }
  double inflationIndex() const { return inflationIndex_; }
  const OrderedMap<std::string, AutoInvestmentContext>& autoInvestmentContexts() const {
    return autoInvestmentContexts_;
  }

 private:
  friend class FinancialPlanRunner;
  PlanExecution(const FinancialPlanRunner& runner, const PlanExecutionOutputs& outputs,
                std::vector<AssumptionGeneratorPtr> assumptionGenerators, RunScratch* scratch);

  bool keepDetail() const { return keepDetail_; }
  bool batchMode() const { return !keepDetail(); }

  // The event loop.
  // Processes a batch of same-time events; a batch run merges the neighbours of each group that
  // `groupEnds` ends.
  void processCurrentEvents(const std::vector<EventPtr>& batch, std::span<const uint32_t> groupEnds);
  // Each event in turn, until the run is terminated.
  void processInOrder(std::span<const EventPtr> events);
  void processCurrentEvent(const EventPtr& event);
  // Gives the UTC year of `time` the run's inflation index as its tax index, unless it has one.
  void recordTaxInflationIndex(const DateTime& time);
  void dispatch(const BaseEvent& event);
  // dispatch for every event but a checkpoint of an entity.
  void dispatchOtherKinds(const BaseEvent& event);
  void processCheckPoint(const CheckPointEvent& event);
  // processCheckPoint for an income, an expense, or an asset with a loan or an appreciation.
  void processFlowCheckPoint(const CheckPointEvent& event);
  // processCheckPoint for any other entity, which it values as a holding.
  void processHoldingCheckPoint(const CheckPointEvent& event);
  void processAutoInvestment(const AutoInvestmentEvent& event);
  // The income-percentage context the rule's id names; null when none does.
  AutoInvestmentContext* autoInvestmentContextOf(const AutoInvestment& rule);
  void processTax(const TaxEvent& event);
  void terminateDueToInsufficientFunds(const DateTime& time);
  void accruePendingContributions(const Income& income, double netDeposit);
  void resetAutoInvestmentContexts();

  // Same-time merging in batch mode: a group is a run of neighbouring events with equal keys.
  void processSameTimeGroup(std::span<const EventPtr> group);
  void processIncomeBatch(std::span<const EventPtr> events);
  void processExpenseBatch(std::span<const EventPtr> events);
  double expenseAmountForEvent(const CheckPointEvent& event);
  // The event `build` makes to pay `group` merged, or the one an earlier run of the scratch made
  // for the same amounts. `build` is given the group's kept event to restate for the new amounts.
  template <typename Build>
  EventPtr mergedEventOf(std::span<const EventPtr> group, std::span<const double> amounts, Build build);

  // Account state.
  // Enters `snapshot`'s entities under `handles`, the set-up's numbers of them.
  void seedEntitiesFromSnapshot(const DateTime& time, const FinancialSnapshot& snapshot,
                                const SnapshotEntityHandles& handles);
  void handleResetAccountBalancesEvent(const ResetAccountBalancesEvent& event);
  void applyInflationAdjustedValues();
  void advanceInflationIndex(const DateTime& time);
  // Moves the inflation index to `time` and restates every entity's inflation-adjusted value in it.
  void adjustForInflationAt(const DateTime& time);
  void captureRmdPriorYearEndBalances();

  // Cash moves and bulk valuations.
  // Both return the amount actually moved: nothing for an entry that is not a cash or bond
  // holding, and a withdrawal takes at most what the holding holds.
  // A deposit into the income cash pool opens it when the run holds none.
  double applyCashDeposit(EntityHandle handle, const DateTime& time, double amount);
  // Whether the entries hold a cash or bond holding at `handle`.
  bool holdsCashOrBond(EntityHandle handle) const;
  double applyCashWithdrawal(EntityHandle handle, const DateTime& time, double amount);
  // Values the cash or bond holding at `handle` up to `time` and sets its value to `newValue` of
  // the advanced value.
  template <typename NewValue>
  void moveCash(EntityHandle handle, const DateTime& time, NewValue newValue);
  void advanceAllAccounts(const DateTime& time);
  // Values the start snapshot's cash and the automatic-investment targets before the cash
  // policy restores its minimum.
  void advanceCashPolicyAccounts(const DateTime& time);
  void advanceHoldingTo(EntityHandle handle, const DateTime& time, int64_t tag, bool skipNearZero);

  // Year ends.
  void handleSnapshotEvent(const SnapshotEvent& event);
  void rolloverOutputlessPeriod(const DateTime& time);
  void recordYearlyNetWorthForCompletedPeriod(int64_t year);
  void closePeriod(const DateTime& snapshotTime);

  const FinancialPlanRunner& runner_;
  // The run's own scratch when its caller lends it none; declared before the context, which
  // uses it.
  std::unique_ptr<RunScratch> ownScratch_;
  RunScratch& scratch_;
  RunContext context_;
  bool emitSnapshots_;
  bool emitSummaries_;
  // Whether the run keeps the period's flows: for its outputs, or because the plan prices a
  // decision on them.
  bool keepDetail_;
  bool emitFinancialSnapshots_;
  bool emitYearlyNetWorth_;
  // The place in the scratch's merged group events of the group being paid, and of the next one.
  size_t mergedGroupPlace_ = 0;
  size_t nextMergedGroupPlace_ = 0;
  size_t batchIndex_ = 0;
  RunState state_;
  OrderedMap<std::string, AutoInvestmentContext> autoInvestmentContexts_;
  PriorYearEndBalances priorYearEndBalances_;
  DateTime periodStart_;
  double periodStartNetWorth_ = 0;
  double inflationIndex_ = 1;
  DateTime inflationIndexDate_;
  // The instants of the last year given a tax inflation index, end excluded.
  UtcYearSpan recordedTaxIndexYear_;
  std::vector<PlanProjectionSnapshot> snapshots_;
  CompactPeriodSummaries summaries_;
  // Where the keys of the tax figures stand in the table of summaries_.
  TaxKeyPositions taxKeyPositions_;
  mutable std::vector<ProjectionPeriodSummary> expandedSummaries_;
  std::vector<YearlyNetWorthPoint> yearlyNetWorth_;
  PlanExecutionStats stats_;
  std::optional<FinancialSnapshot> finalFinancialSnapshot_;
  std::optional<DateTime> terminalSnapshotTime_;
  int64_t periodCount_ = 0;
  bool terminated_ = false;
};

}  // namespace kestrova::engine
