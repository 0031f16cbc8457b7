/*
 * Carries one run of a plan from its start snapshot to its end by replaying the schedule's event
 * batches in order. processAll and processCurrentEvents hand events to dispatch, which picks a
 * handler by kind; batch runs first merge same-time flows of a group into one event. The handlers
 * share state_, which holds the entities, the marks of when a holding was last valued, and the
 * open period's flows and taxes. Money that moves in cash is first accrued up to its moment, and a
 * snapshot event turns the open period into results and clears it. A run ends at the last batch,
 * when funds run out, or with an InsufficientFundsError.
 */
#include "engine/runner/loop/plan_execution.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/events/asset_loans.h"
#include "engine/runner/events/auto_investment_handler.h"
#include "engine/runner/events/cash_policy_execution.h"
#include "engine/runner/events/debt_payments.h"
#include "engine/runner/events/entity_checkpoints.h"
#include "engine/runner/events/expense_withdrawals.h"
#include "engine/runner/events/required_minimum_distributions.h"
#include "engine/runner/events/roth_conversion_execution.h"
#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/derived_tax_records.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/schedule/recurrence.h"
#include "engine/runner/schedule/same_time_batch_key.h"
#include "engine/runner/setup/auto_investment_contexts.h"
#include "engine/runner/setup/financial_calculator.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/setup/unrouted_rule_error.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/runner/state/finite_run_figures.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/runner/state/span_length.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income_meta.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {

namespace {

// Adds the time spent in its scope to one of the run's timers.
class ScopedTimer {
 public:
  // The pointer to member names the timer to fill, so one class serves them all. A steady clock
  // does not jump when the system time is set, so an elapsed time cannot come out negative.
  ScopedTimer(PlanExecutionStats& stats, int64_t PlanExecutionTimers::*timer)
      : stats_(stats), timer_(timer), start_(std::chrono::steady_clock::now()) {}
  // Runs on an exception too, so the time of a payment that fails is still counted. The cast cuts
  // off fractions: 1.9 microseconds add 1.
  ~ScopedTimer() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    stats_.addMicros(timer_, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
  }
  // A copy would add the same stretch of time a second time when it is destroyed.
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

 private:
  // Held by reference: the stats have to outlive the timer.
  PlanExecutionStats& stats_;
  int64_t PlanExecutionTimers::*timer_;
  std::chrono::steady_clock::time_point start_;
};

// The result is computed before `scope` is destroyed, so the whole of `work` is timed.
// decltype(auto) hands a reference result on as a reference.
template <typename Work>
[[gnu::noinline]] decltype(auto) timedAlways(PlanExecutionStats& stats, int64_t PlanExecutionTimers::*timer,
                                             Work work) {
  const ScopedTimer scope(stats, timer);
  return work();
}

// Does `work`, adding its time to `timer` only with diagnostics on. Without them no timer is made:
// most events are timed, and the timer's frame, kept out of line, would cost each of them.
template <typename Work>
decltype(auto) timed(PlanExecutionStats& stats, int64_t PlanExecutionTimers::*timer, Work&& work) {
  if (stats.enableExecutionDiagnostics) [[unlikely]]
    return timedAlways(stats, timer, work);
  return work();
}

// The id of the flows of one type merged at `time`: "<prefix><type>_<microseconds>", built in one
// allocation.
std::string mergedFlowId(std::string_view prefix, std::string_view typeName, const DateTime& time) {
  // 24 characters hold any 64-bit integer, which takes at most a sign and 19 digits, so the
  // conversion cannot run out of room and its error code is not read. No terminator is written;
  // the view's length comes from the end pointer.
  std::array<char, 24> micros{};
  const std::string_view microsText(
      micros.data(), std::to_chars(micros.begin(), micros.end(), time.microsecondsSinceEpoch()).ptr - micros.data());
  std::string id;
  // The 1 is for the underscore between the type and the microseconds.
  id.reserve(prefix.size() + typeName.size() + 1 + microsText.size());
  id.append(prefix).append(typeName).append(1, '_').append(microsText);
  return id;
}

// "Batched <type> <kind>", the name of merged flows.
std::string mergedFlowName(std::string_view typeName, std::string_view kind) {
  constexpr std::string_view batched = "Batched ";
  std::string name;
  name.reserve(batched.size() + typeName.size() + 1 + kind.size());
  name.append(batched).append(typeName).append(1, ' ').append(kind);
  return name;
}

// An empty list of types gives false.
bool isHoldingOfType(const Entity& entity, std::initializer_list<EntityType> types) {
  for (const EntityType type : types) {
    if (basicEntityOfType(&entity, type) != nullptr) return true;
  }
  return false;
}

// An effective-rate Roth conversion prices its candidates on what the year has earned so far, which
// a run knows only from the period's flows: batch runs of such a plan keep them too, or they would
// convert other amounts than the projection.
bool readsThePeriodsFlows(const FinancialPlan& plan) {
  // One enabled strategy of this type is enough; a disabled one does not count, and a plan without
  // strategies gives false.
  return std::ranges::any_of(plan.rothConversionStrategies, [](const RothConversionStrategyPtr& strategy) {
    return !strategy->disabled && strategy->strategyType() == EffectiveRateRothConversion::strategyName;
  });
}

}  // namespace

// Defined beside the execution it makes, so that the set-up needs nothing of the event loop.
std::unique_ptr<PlanExecution> FinancialPlanRunner::createExecution(
    const PlanExecutionOutputs& outputs, std::optional<std::vector<AssumptionGeneratorPtr>> assumptionGenerators,
    RunScratch* scratch) const {
  // Generators handed in replace the plan's as a whole, even when the list is empty; only an
  // absent list falls back on the plan's.
  return std::unique_ptr<PlanExecution>(new PlanExecution(
      *this, outputs, assumptionGenerators ? std::move(*assumptionGenerators) : plan().assumptionGenerators, scratch));
}

// Without a scratch from the caller the execution makes its own, and scratch_ refers to whichever
// is in use. That is why ownScratch_ has to be initialised before scratch_, and why a caller's
// scratch must outlive the execution. The period opens on January 1 of the start year even when
// the plan starts later in it, while inflation counts from the plan's start date itself.
PlanExecution::PlanExecution(const FinancialPlanRunner& runner, const PlanExecutionOutputs& outputs,
                             std::vector<AssumptionGeneratorPtr> assumptionGenerators, RunScratch* scratch)
    : runner_(runner),
      ownScratch_(scratch == nullptr ? std::make_unique<RunScratch>() : nullptr),
      scratch_(scratch != nullptr ? *scratch : *ownScratch_),
      // No result of a run reads the texts of its tax records.
      context_(runner, std::move(assumptionGenerators), cashPolicySettlementHookFor(runner), false, &scratch_),
      emitSnapshots_(outputs.emitSnapshots),
      emitSummaries_(outputs.emitSummaries),
      keepDetail_(outputs.emitSnapshots || outputs.emitSummaries || readsThePeriodsFlows(runner.plan())),
      emitFinancialSnapshots_(outputs.emitFinancialSnapshots),
      emitYearlyNetWorth_(outputs.emitYearlyNetWorth),
      state_{.entities = RunEntities(runner.entityHandles())},
      periodStart_(DateTime::utc(runner.plan().startDate.year(), 1, 1)),
      inflationIndexDate_(runner.plan().startDate) {
  const FinancialPlan& plan = runner_.plan();
  state_.keepDetail = keepDetail();
  state_.keepEntityDetails = emitSnapshots_;
  // Yields can be kept as bare figures when summaries are the only reader. Snapshots, and
  // conversions that read the period's flows, need them as entities.
  state_.yieldsAsFigures = emitSummaries_ && !emitSnapshots_ && !readsThePeriodsFlows(plan);
  // The net worth below is the first period's opening value, so the entities have to be seeded
  // before it is read.
  seedEntitiesFromSnapshot(plan.startDate, runner_.startSnapshot(), runner_.startSnapshotHandles());
  periodStartNetWorth_ = state_.entities.netWorth();
  resetAutoInvestmentContexts();
  const AccountTables& accounts = context_.accounts();
  // Room only where an account may owe a distribution: most plans need none.
  if (!runner_.rmdEligibleInvestmentAccounts().empty()) {
    priorYearEndBalances_ = PriorYearEndBalances(accounts.accountTypeById.size());
  }
  // The first year has no year end of the run before it. The account's stated balance stands in
  // for it, or its current total where none is stated; later snapshots overwrite these through
  // captureRmdPriorYearEndBalances.
  for (const InvestmentAccountPtr& account : runner_.rmdEligibleInvestmentAccounts()) {
    priorYearEndBalances_.set(HoldingAccounts::placeOf(accounts, *account),
                              account->priorYearEndBalance.value_or(account->totalBalance()));
  }
  stats_.enableExecutionDiagnostics = runner_.enableExecutionDiagnostics();
  // Gives the seeded entities their inflation-adjusted values before the first event can read
  // them.
  applyInflationAdjustedValues();
}

// Expands the compact summaries on demand and keeps the result, so a later call expands only what
// was added since: with 3 of 5 expanded, it adds indexes 3 and 4. Growing the list may move its
// elements, so a reference to one of them should not be kept across calls.
const std::vector<ProjectionPeriodSummary>& PlanExecution::summaries() const {
  for (size_t index = expandedSummaries_.size(); index < summaries_.size(); ++index) {
    expandedSummaries_.push_back(summaries_.at(index));
  }
  return expandedSummaries_;
}

// Moves the summaries out and leaves the execution with none. The expanded copies go as well, or
// summaries() would still list periods that are no longer held here.
CompactPeriodSummaries PlanExecution::takeKeptSummaries() {
  expandedSummaries_.clear();
  summaries_.shrinkToFit();
  return std::exchange(summaries_, {});
}

// Fresh contexts drop the pending contributions. They come from the same plan each time, which
// keeps the places that autoInvestmentContextOf relies on.
void PlanExecution::resetAutoInvestmentContexts() {
  autoInvestmentContexts_ = freshAutoInvestmentContexts(runner_.plan());
}

bool PlanExecution::hasMoreEvents() const {
  return !terminated_ && batchIndex_ < runner_.eventSchedule()->batchCount();
}

// Goes on from batchIndex_, so batches handled before the call are not replayed. The index moves
// on before its batch is processed: a batch that throws counts as taken.
void PlanExecution::processAll() {
  const std::shared_ptr<const CompactEventSchedule>& schedule = runner_.eventSchedule();
  CompactScheduleReplay replay(schedule, scratch_.schedule);
  const size_t count = replay.batchCount();
  while (!terminated_ && batchIndex_ < count) {
    const size_t index = batchIndex_++;
    processCurrentEvents(replay.batch(index), schedule->groupEnds(index));
  }
}

// `groupEnds` holds the exclusive end of each group within the batch, in ascending order.
void PlanExecution::processCurrentEvents(const std::vector<EventPtr>& batch, std::span<const uint32_t> groupEnds) {
  // As many groups as events: nothing merges.
  if (!batchMode() || batch.size() < 2 || groupEnds.size() == batch.size()) {
    processInOrder(batch);
    return;
  }
  // Ends of 1, 4 and 5 split five events into the first alone, the next three merged and the last
  // alone.
  size_t first = 0;
  for (const uint32_t end : groupEnds) {
    if (terminated_) return;
    // Most groups are a single event, which nothing merges.
    if (end - first == 1) {
      processCurrentEvent(batch[first]);
    } else {
      // The place is counted before it is known whether the group will merge. Runs of one schedule
      // that share a scratch thus give a group the same place, even if the holdings of one run
      // forbid merging, and find the event kept there.
      mergedGroupPlace_ = nextMergedGroupPlace_++;
      processSameTimeGroup(std::span<const EventPtr>(batch).subspan(first, end - first));
    }
    first = end;
  }
}

// A run that stops midway leaves the rest of the events unprocessed.
void PlanExecution::processInOrder(std::span<const EventPtr> events) {
  for (const EventPtr& event : events) {
    if (terminated_) return;
    processCurrentEvent(event);
  }
}

// Records the year's tax index, handles the event, then checks whether the run is out of funds.
// Merged events come through here too, so a group is checked once, after its single payment.
void PlanExecution::processCurrentEvent(const EventPtr& event) {
  ++stats_.processedEvents;
  // Most events fall in a year whose index is recorded already.
  if (!recordedTaxIndexYear_.contains(event->time.microsecondsSinceEpoch())) {
    // Done before the dispatch, so that the first event of a year already finds an index recorded
    // for that year.
    recordTaxInflationIndex(event->time);
  }
  try {
    dispatch(*event);
  } catch (const InsufficientFundsError&) {
    // The run stops on this payment: what it reports is read at this moment's price level.
    adjustForInflationAt(event->time);
    // The same error goes on to the caller. For merged expenses, processExpenseBatch then restates
    // it for a single expense.
    throw;
  }
  // Funds first: without a value below zero it answers at once, and most events then check nothing else.
  if (!terminated_ && isOutOfFunds(state_) && event->kind() != PlanEventKind::intervalAccrual &&
      !runner_.isReplayedPast(event->time)) {
    // An interval accrual or an event in the replayed past does not end the run even with the
    // funds gone; the next event of another kind outside that past does, if they are still gone.
    ++stats_.terminationCount;
    timed(stats_, &PlanExecutionTimers::termination, [&] { terminateDueToInsufficientFunds(event->time); });
  }
}

void PlanExecution::recordTaxInflationIndex(const DateTime& time) {
  // Taken in UTC, like the span below, which is later tested against an event's microseconds.
  const int64_t year = time.toUtc().year();
  context_.settledTaxYears().recordTaxInflationIndex(year, inflationIndex_);
  // A year keeps the first index above 0 it sees: once it has one, its later events add nothing.
  if (inflationIndex_ > 0) recordedTaxIndexYear_ = utcYearSpan(year);
}

// A checkpoint without an entity is not taken here. It goes on to dispatchOtherKinds, where it
// ends in the error for unsupported events.
void PlanExecution::dispatch(const BaseEvent& event) {
  // Most events are checkpoints: they go on without the frame the other kinds' cases set up.
  if (event.kind() == PlanEventKind::checkPoint && event.entity) {
    processCheckPoint(static_cast<const CheckPointEvent&>(event));
    return;
  }
  dispatchOtherKinds(event);
}

// Handled kinds return from their case, so reaching the end of the switch means the event could
// not be handled. With no default case, a compiler that warns about switches can point out a kind
// added later.
void PlanExecution::dispatchOtherKinds(const BaseEvent& event) {
  switch (event.kind()) {
    case PlanEventKind::intervalAccrual: advanceAllAccounts(event.time); return;
    case PlanEventKind::cashPolicy: {
      // In December, and in the replayed past, the policy's own events move nothing. processTax
      // has a settlement pass of its own for policies that require no settlement.
      if (event.time.toUtc().month() == 12 || runner_.isReplayedPast(event.time)) return;
      const bool surplus = static_cast<const CashPolicyEvent&>(event).surplusPhase;
      // Accounts are valued only ahead of the restore phase, and only where the policy requires
      // settlement; the surplus phase takes them as they stand.
      if (!surplus && runner_.cashPolicyRequiresSettlement()) advanceCashPolicyAccounts(event.time);
      executeCashPolicy(context_, state_, event.time, surplus ? CashPolicyPhase::surplus : CashPolicyPhase::restore);
      return;
    }
    case PlanEventKind::autoInvestment:
      ++stats_.autoInvestmentEvents;
      timed(stats_, &PlanExecutionTimers::autoInvestment,
            [&] { processAutoInvestment(static_cast<const AutoInvestmentEvent&>(event)); });
      return;
    // Reached only without an entity, as dispatch takes the other checkpoints; it leads to the
    // error below.
    case PlanEventKind::checkPoint: break;
    case PlanEventKind::inflationAdjustment:
      ++stats_.inflationEvents;
      timed(stats_, &PlanExecutionTimers::inflation, [&] { adjustForInflationAt(event.time); });
      return;
    case PlanEventKind::resetAccountBalances:
      ++stats_.resetAccountBalancesEvents;
      timed(stats_, &PlanExecutionTimers::resetAccountBalances,
            [&] { handleResetAccountBalancesEvent(static_cast<const ResetAccountBalancesEvent&>(event)); });
      return;
    case PlanEventKind::rothConversion:
      ++stats_.rothConversionEvents;
      timed(stats_, &PlanExecutionTimers::rothConversion,
            [&] { handleRothConversionEvent(context_, state_, static_cast<const RothConversionEvent&>(event)); });
      return;
    case PlanEventKind::snapshot:
      ++stats_.snapshotEvents;
      timed(stats_, &PlanExecutionTimers::snapshot,
            [&] { handleSnapshotEvent(static_cast<const SnapshotEvent&>(event)); });
      return;
    case PlanEventKind::householdTransition:
      ++stats_.householdTransitionEvents;
      context_.applyHouseholdTransition(event.time.toUtc().year());
      return;
    case PlanEventKind::requiredMinimumDistribution:
      ++stats_.rmdEvents;
      // The balances handed over are those captured at the last snapshot, or set by the
      // constructor in the first year, not today's values.
      applyRequiredMinimumDistributions(context_, state_, event.time, priorYearEndBalances_);
      return;
    case PlanEventKind::tax:
      ++stats_.taxEvents;
      timed(stats_, &PlanExecutionTimers::tax, [&] { processTax(static_cast<const TaxEvent&>(event)); });
      return;
  }
  throw StateError("Unsupported event type " + std::string(jsonName(event.kind())) + " at " +
                   event.time.toIso8601String());
}

// Both kinds are handed on with nothing left to do here, so that this needs no frame of its own.
void PlanExecution::processCheckPoint(const CheckPointEvent& event) {
  ++stats_.checkpointEvents;
  if (event.settlesFlow()) {
    processFlowCheckPoint(event);
  } else {
    processHoldingCheckPoint(event);
  }
}

[[gnu::noinline]] void PlanExecution::processHoldingCheckPoint(const CheckPointEvent& event) {
  ++stats_.entityCheckpointEvents;
  // The handler returns how many entities it derived. Flow checkpoints have no such result and are
  // counted by the growth of periodDerived instead.
  stats_.derivedEntities +=
      timed(stats_, &PlanExecutionTimers::checkpoint, [&] { return handleCheckPointEvent(context_, state_, event); });
}

// Out of line: most checkpoints value holdings, and this would give each of them its frame.
[[gnu::noinline]] void PlanExecution::processFlowCheckPoint(const CheckPointEvent& event) {
  const Entity& entity = *event.entity;
  // Compared with the size after the handler ran, so nothing in between may clear periodDerived.
  const size_t derivedBefore = state_.periodDerived.size();
  // The entry the flow valued now, if any. Only an entity of the flow's id could read its mark,
  // and such an id has a handle.
  std::optional<EntityHandle> valued;
  // The net deposit that handleIncomeEvent returns goes straight to the percentage rules, which
  // set their share aside for a later investment event.
  if (entity.kind() == EntityKind::income) {
    const auto& income = static_cast<const Income&>(entity);
    ++stats_.incomeEvents;
    valued = timed(stats_, &PlanExecutionTimers::income, [&] {
      const std::optional<EntityHandle> handle = event.findEntityHandleIn(state_.entities.handles());
      accruePendingContributions(income, handleIncomeEvent(context_, state_, event, income, handle));
      return handle;
    });
  } else if (entity.kind() == EntityKind::expense) {
    ++stats_.expenseEvents;
    valued = timed(stats_, &PlanExecutionTimers::expense, [&] {
      handleExpenseEvent(context_, state_, event, static_cast<const Expense&>(entity));
      return event.findEntityHandleIn(state_.entities.handles());
    });
  } else if (entity.kind() == EntityKind::debt) {
    valued = timed(stats_, &PlanExecutionTimers::expense,
                   [&] { return handleDebtEvent(context_, state_, event, static_cast<const Debt&>(entity)); });
  } else {
    // Whatever is not an income, expense or debt is cast to an asset without a check, so
    // settlesFlow may hold for these four kinds only.
    valued = timed(stats_, &PlanExecutionTimers::expense,
                   [&] { return handleAssetEvent(context_, state_, event, static_cast<const Asset&>(entity)); });
  }
  stats_.derivedEntities += static_cast<int64_t>(state_.periodDerived.size() - derivedBefore);
  // Set after the handler has run, so that the handler still sees the earlier mark.
  if (valued) state_.entities.setLastValued(*valued, event.time);
}

// Sets part of a net deposit aside for every percentage rule that applies to the income. With a
// deposit of 1,000, a rule of 0.05 gains 50 and one of 0.10 gains 100; the rules do not reduce
// each other's base. Nothing is moved here: processAutoInvestment asks for the money later.
void PlanExecution::accruePendingContributions(const Income& income, double netDeposit) {
  // Written as a negation so that a NaN deposit is turned away as well.
  if (!(netDeposit > 0.01)) return;
  for (auto& [id, context] : autoInvestmentContexts_) {
    if (!context.investment->appliesToIncome(income)) continue;
    // The tolerance is on the amount set aside: a percentage of 1 % or less still invests.
    const double contribution = context.investment->incomePercentage * netDeposit;
    // A share of a cent or less is dropped, not carried over: 0.01 of a deposit of 0.90 is 0.009
    // and adds nothing.
    if (contribution > 0.01) context.pendingContribution += contribution;
  }
}

// A fixed rule asks for the amount worked out for the event's window, a percentage rule for what
// accruePendingContributions has gathered. Any other rule, or a percentage rule without a context,
// asks for 0, and the handler is still called.
void PlanExecution::processAutoInvestment(const AutoInvestmentEvent& event) {
  double requested = 0.0;
  AutoInvestmentContext* context = autoInvestmentContextOf(*event.investment);
  const auto* byPercentage = dynCast<IncomePercentageAutoInvestment>(event.investment.get());
  if (const auto* fixed = dynCast<FixedAmountAutoInvestment>(event.investment.get())) {
    requested = fixedAutoInvestmentRequestedAmount(context_, *fixed, event.settledUntil(), event.windowStart);
  } else if (byPercentage != nullptr && context != nullptr) {
    requested = context->pendingContribution;
  }
  const auto [overflow, target] = handleAutoInvestmentEvent(context_, state_, event, std::max(requested, 0.0));
  if (byPercentage != nullptr && context != nullptr && overflow + target > 0) {
    // What was placed, in the target or as overflow, comes off the pending amount, and the rest
    // waits for the rule's next event. With 500 pending, 300 to the target and 100 as overflow,
    // 100 stays. The floor of 0 keeps a larger placement from leaving a debt that later income
    // would have to fill.
    context->pendingContribution = std::max(0.0, context->pendingContribution - (overflow + target));
  }
}

// Gives null for a rule that is routed but has no context, and throws for one the set-up did not
// route.
AutoInvestmentContext* PlanExecution::autoInvestmentContextOf(const AutoInvestment& rule) {
  // The set-up found the place of each of its rules' contexts.
  const AutoInvestmentRoute* route = runner_.autoInvestmentRouteFor(rule);
  if (route == nullptr) throw UnroutedRuleError("The run's set-up did not route the automatic investment " + rule.id);
  if (!route->contextPlace) return nullptr;
  // The place is a position in the container's order, so the contexts must be built in the order
  // the set-up counted them. The pointer is good until resetAutoInvestmentContexts replaces the
  // container.
  return &(autoInvestmentContexts_.begin() + static_cast<std::ptrdiff_t>(*route->contextPlace))->second;
}

// Settles the year's tax: cash is brought up to date, the tax is moved through the two callbacks,
// the year's results are recorded for later years, and then the policy and the kept detail follow.
// The policy comes after the tax so that it works on the balances the tax has left.
void PlanExecution::processTax(const TaxEvent& event) {
  const int64_t year = event.time.toUtc().year();
  advanceRuntimeCashEntities(context_, state_, event.time);
  diagnoseRequiredMinimumDistributionShortfalls(context_, event.time);
  TaxProcessor& processor = context_.taxProcessorManager().forYear(year);
  // The callbacks return what really moved, which may be less than asked: 0 where the holding is
  // not cash or a bond, or the available balance on a withdrawal. They capture the event by
  // reference and so must not be kept beyond this call.
  const TaxCashMove deposit = [this, &event](EntityHandle cash, double amount, const std::string&) {
    return applyCashDeposit(cash, event.time, amount);
  };
  const TaxCashWithdrawal withdraw = [this, &event](EntityHandle cash, double amount, const std::string&) {
    return applyCashWithdrawal(cash, event.time, amount);
  };
  TaxEventProcessingResult result = processor.handleTaxEvent(event, state_, deposit, withdraw);
  SettledTaxYears& settled = context_.settledTaxYears();
  // Only a year with a federal income figure keeps its filing status, which takes a copy of the household.
  if (result.federalMagi) settled.recordFederalMagi(year, result.federalMagi, runner_.filingStatusForYear(year));
  // Recorded whether or not the year has a federal income figure, unlike the entry above.
  settled.recordCapitalLossCarryforward(year, result.federalCarryforward);
  settled.recordStateCapitalLossCarryforward(year, result.stateCarryforwardRegionCode, result.stateCarryforward);
  context_.taxReserveEstimator().recordSettledYear(processor.taxableBasisTotal(), result.settledTax);
  if (runner_.cashPolicyActive() && !runner_.cashPolicyRequiresSettlement()) {
    executeCashPolicy(context_, state_, event.time, CashPolicyPhase::settlement, {.keepPeriodDerived = false});
  }
  // Counted before keepPeriodTaxes takes the figures by move, and counted even when no detail is
  // kept.
  stats_.taxRecords += static_cast<int64_t>(result.taxEntities.size() + result.taxExpenseFigures.entityCount());
  if (keepDetail()) {
    keepPeriodTaxes(state_, summaries_, taxKeyPositions_, std::move(result.taxExpenseFigures));
    for (const EntityPtr& taxEntity : result.taxEntities) {
      // A health-care expense joins the period's derived flows; every other tax entity goes with
      // the period's taxes.
      const auto* expense = dynCast<Expense>(taxEntity.get());
      (expense && expense->type == ExpenseType::healthCare ? state_.periodDerived : state_.periodTaxEntities)
          .push_back(taxEntity);
    }
  }
  stats_.addMicros(&PlanExecutionTimers::taxInput, result.inputMicros);
  stats_.addMicros(&PlanExecutionTimers::taxCalculation, result.calculationMicros);
  stats_.addMicros(&PlanExecutionTimers::taxFunding, result.fundingMicros);
  // The taxable-gains line is shown by snapshots only; summaries take no tax entity but expenses
  // and the federal computation.
  if (emitSnapshots_) {
    timed(stats_, &PlanExecutionTimers::taxSummary, [&] {
      const double gains =
          summarizeTaxableInvestmentIncome(filterTaxableIncomeEntities(context_, state_.periodDerived));
      appendInvestmentIncomeSummaries(event.time, periodStart_, gains, state_.periodTaxEntities);
    });
  }
}

// Closes the open period early, at the end of the day on which funds ran out, and stops the run.
void PlanExecution::terminateDueToInsufficientFunds(const DateTime& time) {
  const DateTime snapshotTime = endOfDayTagged(time.toUtc(), eventtag::snapshot);
  // The stop's records are read at the price level of their own moment, not the last year end's.
  adjustForInflationAt(snapshotTime);
  // Must come before closePeriod, which moves periodStart_ on to the next period and with it the
  // year read here.
  recordYearlyNetWorthForCompletedPeriod(periodStart_.year());
  closePeriod(snapshotTime);
  // The loops over batches, groups and events test this flag and leave the remaining events alone.
  terminated_ = true;
}

// Same-time merging.

namespace {

// The failed payment of expenses paid one after another, from the failure of their merged
// payment, which drew everything it could: the first expense that money leaves short by more
// than the tolerance. A group whose shortfall only builds up from smaller ones keeps the
// merged failure.
InsufficientFundsError failedPaymentAmongMerged(const InsufficientFundsError& merged,
                                                const std::vector<double>& amounts) {
  constexpr double tolerance = 0.01;
  // With 500 funded and expenses of 300, 250 and 100, the first takes 300 and leaves 200. The
  // second is then short by 50, so the error names an amount of 250 and a shortfall of 50, and the
  // third is not looked at.
  double left = merged.funded();
  for (const double amount : amounts) {
    const double drawn = std::min(amount, left);
    if (amount - drawn > tolerance) {
      return InsufficientFundsError(merged.purpose(), amount, amount - drawn, merged.eventTime(), merged.strategy());
    }
    left -= drawn;
  }
  return merged;
}

}  // namespace

template <typename Build>
EventPtr PlanExecution::mergedEventOf(std::span<const EventPtr> group, std::span<const double> amounts, Build build) {
  // The event built for a group stays in the scratch under the group's place, so a later run with
  // equal amounts takes it over without building it again. Incomes pass no amounts; theirs is kept
  // as long as the group's size agrees.
  std::vector<MergedGroupEvent>& keptEvents = scratch_.schedule.mergedGroupEvents;
  // Resizing may move the elements, so the reference to the place is taken only afterwards.
  if (keptEvents.size() <= mergedGroupPlace_) keptEvents.resize(mergedGroupPlace_ + 1);
  MergedGroupEvent& kept = keptEvents[mergedGroupPlace_];
  // A place left by a group of another size is emptied, so neither its event nor its amounts are
  // taken for this group's.
  if (kept.groupSize != group.size()) {
    kept = MergedGroupEvent{.groupSize = group.size()};
  }
  // Bit for bit, so that a NaN amount matches itself and -0 does not match 0.
  const auto sameBits = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  if (!kept.event || !std::ranges::equal(kept.amounts, amounts, sameBits)) {
    kept.amounts.assign(amounts.begin(), amounts.end());
    // The builder may hand back the event already kept, with its figures restated, instead of a
    // new one.
    kept.event = build(&kept);
  }
  return kept.event;
}

// Whether to merge is decided by the holdings at this moment, so the same group may merge in one
// run and not in another. The first event decides between income and expense for the whole group,
// so a group must not mix the two.
void PlanExecution::processSameTimeGroup(std::span<const EventPtr> group) {
  if (!holdingsAllowMerging(state_)) {
    processInOrder(group);
  } else if (dynCast<Income>(group.front()->entity.get()) != nullptr) {
    processIncomeBatch(group);
  } else {
    processExpenseBatch(group);
  }
}

// Replaces the incomes by one that carries their summed value and annual amount. Every other field
// comes from the first income and its event, so the events of a group have to agree in what
// matters to the handlers.
void PlanExecution::processIncomeBatch(std::span<const EventPtr> events) {
  const auto& first = static_cast<const CheckPointEvent&>(*events.front());
  const auto& income = static_cast<const Income&>(*first.entity);
  double value = 0.0;
  double annualAmount = 0.0;
  for (const EventPtr& event : events) {
    value += event->entity->value;
    annualAmount += static_cast<const Income&>(*event->entity).annualAmount;
  }
  stats_.batchedEventsReduced += static_cast<int64_t>(events.size()) - 1;
  processCurrentEvent(mergedEventOf(events, {}, [&](const MergedGroupEvent*) {
    const std::string_view typeName = jsonName(income.type);
    auto merged = std::make_shared<Income>(income.copyWith({.id = mergedFlowId("batched_income_", typeName, first.time),
                                                            .name = mergedFlowName(typeName, "income"),
                                                            .value = value,
                                                            .annualAmount = annualAmount}));
    auto event = std::make_shared<CheckPointEvent>(first.time, merged, first.frequency, first.millisecondTag,
                                                   first.windowStart, first.settledUntil());
    event->mergesFlows = true;
    return event;
  }));
}

// Works out each expense's amount on its own, then pays the sum as one one-time expense. Two
// amounts of 300 and 250 become a single payment of 550.
void PlanExecution::processExpenseBatch(std::span<const EventPtr> events) {
  const auto& first = static_cast<const CheckPointEvent&>(*events.front());
  const auto& expense = static_cast<const Expense&>(*first.entity);
  double value = 0.0;
  double annualAmount = 0.0;
  // Borrowed from the scratch to spare an allocation per group. The catch below reads it again, so
  // nothing called during the payment may refill it.
  std::vector<double>& amounts = scratch_.schedule.mergedExpenseAmounts;
  amounts.clear();
  for (const EventPtr& event : events) {
    value += event->entity->value;
    amounts.push_back(expenseAmountForEvent(static_cast<const CheckPointEvent&>(*event)));
    annualAmount += amounts.back();
  }
  // The merged expense is paid once: its amount already holds each expense's inflation, growth
  // and proration, so it keeps no growth or inflation of its own and starts at the plan start.
  const EventPtr merged = mergedEventOf(events, amounts, [&](MergedGroupEvent* kept) -> EventPtr {
    // Only the amounts differ between runs of one schedule: an event that nothing but the scratch
    // holds is restated rather than made again.
    if (kept->expense && kept->event.use_count() == 1 && kept->expense.use_count() == 2) {
      // An expense nobody else uses has two holders, the scratch and its own event. Any further
      // holder, such as a kept result, would see its figures change under it, so in that case a
      // new pair is built.
      kept->expense->value = value;
      kept->expense->annualAmount = annualAmount;
      return kept->event;
    }
    const std::string_view typeName = jsonName(expense.type);
    auto mergedExpense =
        std::make_shared<Expense>(expense.copyWith({.id = mergedFlowId("batched_expense_", typeName, first.time),
                                                    .name = mergedFlowName(typeName, "expense"),
                                                    .value = value,
                                                    .frequency = Frequency::oneTime,
                                                    .annualAmount = annualAmount}));
    // The summed amount already includes growth and inflation; settings left over from the first
    // expense would apply them twice.
    mergedExpense->annualGrowthRate.reset();
    mergedExpense->isInflationAdjusted = false;
    mergedExpense->startDate.reset();
    // Stored before the pointer is moved into the event below, which leaves it null.
    kept->expense = mergedExpense;
    auto event = std::make_shared<CheckPointEvent>(first.time, std::move(mergedExpense), Frequency::oneTime,
                                                   first.millisecondTag, first.windowStart, first.settledUntil());
    event->mergesFlows = true;
    return event;
  });
  stats_.batchedEventsReduced += static_cast<int64_t>(events.size()) - 1;
  try {
    processCurrentEvent(merged);
  } catch (const InsufficientFundsError& error) {
    // The caller sees the expense that fails when the amounts are paid in the group's order, as it
    // would without merging, not the sum.
    throw failedPaymentAmongMerged(error, amounts);
  }
}

// Where the recurring expense is aggregated, its occurrences within the event's window are taken
// together; otherwise the single occurrence at the event's time is priced.
double PlanExecution::expenseAmountForEvent(const CheckPointEvent& event) {
  const auto& expense = static_cast<const Expense&>(*event.entity);
  if (shouldAggregateRecurring(runner_, expense.eventFrequency, event.frequency)) {
    return aggregatedExpenseAmount(context_, expense, event.windowStart, event.settledUntil(), event.frequency);
  }
  return amountForExpenseOccurrence(context_, expense, event.time, event.frequency);
}

// Account state.

void PlanExecution::seedEntitiesFromSnapshot(const DateTime& time, const FinancialSnapshot& snapshot,
                                             const SnapshotEntityHandles& handles) {
  RunEntities& entities = state_.entities;
  // Bases and ledgers belong to handles, which a reset uses again, so leftovers would attach to
  // the new holdings.
  entities.clearLedgers();
  entities.clearCostBases();
  entities.clear();
  // The handles are matched to the entities by position alone, so the set-up must have numbered
  // them in the order in which they are visited here.
  size_t place = 0;
  forEachSnapshotEntity(snapshot, [&](const EntityPtr& entity) {
    if (place == handles.entities.size()) {
      throw UnnumberedEntityError("The run's set-up gave no number to the snapshot entity " + entity->id);
    }
    entities.insertOrAssign(handles.entities[place++], entity);
  });

  // Runs over the entries and not the snapshot's list, so a holding listed twice gets one
  // acquisition, with the value that was stored last.
  for (const EntityHandle handle : entities.inOrder()) {
    const Entity& entity = entities.fields(handle);
    if (!isHoldingOfType(entity, {EntityType::stock, EntityType::bond})) continue;
    const double value = entities.value(handle);
    // A basis equal to the value means no gain so far. It stands unless the account's own basis
    // replaces it below.
    entities.setCostBasis(handle, value);
    HoldingPeriodLedger& ledger = entities.ledgerEntry(handle);
    // Dated from the holding's own start date where it has one, so that a holding older than the
    // snapshot is not taken for a new purchase.
    ledger.addAcquisition(entity.startDate.value_or(time), time, value);
    ledger.matureUntil(time);
    ledger.normalizeTo(value);
  }
  // The accounts' bases shared out over their holdings by value, in account order: a holding
  // listed again takes the later account's share.
  const auto seedProportionally = [&](const InvestmentAccount& account, const std::vector<EntityHandle>& numbers,
                                      std::initializer_list<EntityType> types, double amount) {
    const auto holdsType = [types](const EntityPtr& holding) { return isHoldingOfType(*holding, types); };
    double total = 0.0;
    size_t count = 0;
    for (const EntityPtr& holding : account.entities) {
      if (!holdsType(holding)) continue;
      total += holding->value;
      ++count;
    }
    // `numbers` runs parallel to the account's entities, so the index counts the skipped holdings
    // too.
    for (size_t i = 0; i < account.entities.size(); ++i) {
      const EntityPtr& holding = account.entities[i];
      if (!holdsType(holding)) continue;
      // Holdings of 600 and 400 share a basis of 500 as 300 and 200. With a total of a cent or
      // less, value says nothing and each gets an equal part, a half for two. The count cannot be
      // 0 here, since this holding passed the same test as those counted.
      const double share = total > 0.01 ? holding->value / total : 1.0 / static_cast<double>(count);
      const EntityHandle handle = numbers[i];
      // The stored entry is tested as well as the listed holding: where an id is listed more than
      // once, the entry may be of another type.
      if (isHoldingOfType(entities.fields(handle), {EntityType::stock, EntityType::bond, EntityType::cash})) {
        entities.setCostBasis(handle, share * amount);
      }
    }
  };
  for (size_t accountPlace = 0; accountPlace < snapshot.investmentAccounts.size(); ++accountPlace) {
    const InvestmentAccountPtr& account = snapshot.investmentAccounts[accountPlace];
    const std::vector<EntityHandle>& numbers = handles.investmentAccountHoldings[accountPlace];
    const std::optional<double> costBasis = account->costBasis();
    // Without a basis of its own, the account leaves its stocks and bonds at the basis set above,
    // their value.
    if (!costBasis) continue;
    const auto* summary = dynCast<InvestmentSummaryAccount>(account.get());
    const bool explicitBasis = summary != nullptr && summary->costBasisIsExplicit;
    double basis = *costBasis;
    // A basis of 0 or less counts as not given, unless a summary account states 0 explicitly; then
    // 0 is shared out and the whole value is gain. A NaN basis is passed over too.
    if (!(basis > 0) && !(explicitBasis && basis == 0)) continue;
    // A stated basis covers the cash as well, and cash takes its part first, up to its own value.
    // With a basis of 10,000 and 2,000 in cash, 8,000 is left for stocks and bonds; with a basis
    // of 1,500, cash takes it all and they get 0.
    if (explicitBasis) {
      double cashTotal = 0.0;
      for (const EntityPtr& holding : account->entities) {
        if (isHoldingOfType(*holding, {EntityType::cash})) cashTotal += holding->value;
      }
      // Cash holdings below zero leave no range for their basis; they get none.
      const double cashBasis = std::clamp(basis, 0.0, std::max(cashTotal, 0.0));
      seedProportionally(*account, numbers, {EntityType::cash}, cashBasis);
      basis -= cashBasis;
    }
    seedProportionally(*account, numbers, {EntityType::stock, EntityType::bond}, basis);
  }
}

// Replaces the holdings by the event's snapshot in the middle of a run. The price level reached so
// far is kept, and the new values are adjusted by it at the end.
void PlanExecution::handleResetAccountBalancesEvent(const ResetAccountBalancesEvent& event) {
  seedEntitiesFromSnapshot(event.time, event.snapshot, event.snapshotHandles);
  state_.entities.clearMarks();
  const DateTime midnight = midnightOf(event.time.toUtc());
  // Later valuations start from the reset day's midnight; without a mark they would reach back to
  // an earlier start and accrue time from before the reset. The old marks are cleared first so
  // that none outlives its holding.
  for (const EntityHandle handle : state_.entities.inOrder()) state_.entities.setLastValued(handle, midnight);
  context_.runtimeCash().clear();
  resetAutoInvestmentContexts();
  applyInflationAdjustedValues();
}

void PlanExecution::applyInflationAdjustedValues() {
  const double index = inflationIndex_;
  // At an index of 1.1, a value of 110 shows as 100. An index of 0 or below leaves the value as it
  // is, while a NaN index is let through so that it shows up in the figures.
  const auto adjustedValue = [index](double value) { return index > 0 || std::isnan(index) ? value / index : value; };
  const auto adjusted = [&adjustedValue](const Entity& entity) {
    return withInflationAdjustedValue(entity, adjustedValue(entity.value));
  };
  RunEntities& entities = state_.entities;
  for (const EntityHandle handle : entities.inOrder()) {
    entities.setInflationAdjustedValue(handle, adjustedValue(entities.value(handle)));
  }
  // Only snapshots show the period's flows in today's money; summaries read their nominal values.
  if (!emitSnapshots_) return;
  for (EntityPtr& entity : state_.periodDerived) entity = adjusted(*entity);
  for (EntityPtr& entity : state_.periodTaxEntities) entity = adjusted(*entity);
}

// Brings the index up to `time`, either by taking over a cumulative index or by compounding a
// yearly rate over the days since the last update.
void PlanExecution::advanceInflationIndex(const DateTime& time) {
  // A second call for the same or an earlier moment changes nothing, so no stretch of time is
  // compounded twice.
  if (!time.isAfter(inflationIndexDate_)) return;
  const TimeSpan span = computeYearFractionSpan(inflationIndexDate_, time);
  const double years = spanInDays(span) / 365.0;
  if (years > 0 || std::isnan(years)) {
    const std::optional<FinancialAssumption> inflation = context_.assumptions().inflationAssumptionForSpan(time, span);
    // A cumulative index replaces the running one and is not multiplied into it. One that is
    // practically 1 is treated as not given, and the yearly rate is used instead.
    if (inflation && inflation->cumulativeIndex > 0 && std::abs(inflation->cumulativeIndex - 1.0) > 1e-12) {
      inflationIndex_ = inflation->cumulativeIndex;
      inflationIndexDate_ = time;
      return;
    }
    const std::optional<double> rate = inflation ? std::optional<double>(inflation->annualRate)
                                                 : context_.assumptions().inflationRateForSpan(time, span);
    // 73 days are 0.2 years, so a rate of 3 % multiplies the index by 1.03 to the power 0.2, about
    // 1.0059.
    if (rate) inflationIndex_ *= std::pow(1.0 + *rate, years);
  }
  // Moves on even when no rate was found, so a rate found later does not reach back over this
  // stretch.
  inflationIndexDate_ = time;
}

void PlanExecution::adjustForInflationAt(const DateTime& time) {
  advanceInflationIndex(time);
  applyInflationAdjustedValues();
}

void PlanExecution::captureRmdPriorYearEndBalances() {
  recordYearEndBalances(context_, state_, priorYearEndBalances_);
}

// Cash moves.

template <typename NewValue>
void PlanExecution::moveCash(EntityHandle handle, const DateTime& time, NewValue newValue) {
  // Accrues the holding from its last valuation to `time`, and only then applies `newValue` to the
  // accrued value. In the other order, a deposit would earn for the days before it arrived.
  const std::string& id = state_.entities.id(handle);
  const Entity& fields = state_.entities.fields(handle);
  const DateTime* last = state_.entities.lastValued(handle);
  const DateTime from =
      last != nullptr ? *last
                      : runner_.initialPeriodStart(fields, time, runner_.scheduledFrequencyFor(fields.eventFrequency));
  std::vector<EntityPtr> results;
  // Mostly nothing accrues: only the value moves, and the entry is not made an entity for it.
  if (!context_.accruesByOneEvent(fields, from, time)) {
    state_.entities.setValue(handle, newValue(state_.entities.value(handle)));
  } else {
    const EntityPtr holding = state_.entities.entity(handle);
    // The results hold the advanced holding under its own id, next to the records it gave rise to,
    // such as income. Without an entry of that id, the holding keeps its value.
    results = context_.runByOneEvent(holding, from, time, context_.reinvestsDividends(handle));
    EntityPtr advanced = holding;
    for (const EntityPtr& result : results) {
      if (result->id == id) advanced = result;
    }
    const auto& advancedHolding = static_cast<const BasicEntity&>(*advanced);
    const double value = newValue(advancedHolding.value);
    // Still the same object means that no result replaced it, so setting the value is enough;
    // otherwise the advanced holding is stored with the new value.
    if (advanced == holding) {
      state_.entities.setValue(handle, value);
    } else {
      state_.entities.insertOrAssign(handle, std::make_shared<BasicEntity>(advancedHolding.copyWith({.value = value})));
    }
  }
  // Set on both paths, so the next move accrues from here and the same days are not earned twice.
  state_.entities.setLastValued(handle, time);
  for (const EntityPtr& derived : results) {
    if (derived->id == id) continue;
    keepPeriodDerived(state_, derived, from, time);
    // With detail on, the record just added to the period is the one forwarded, so
    // keepPeriodDerived must have appended one by then. Without detail the derived record itself
    // is used.
    forwardDerivedTaxRecord(context_, keepDetail() ? *state_.periodDerived.back() : *derived, time);
  }
}

// Presence is tested first, so that the fields are read only for an entry the run holds.
bool PlanExecution::holdsCashOrBond(EntityHandle handle) const {
  return state_.entities.holds(handle) &&
         isHoldingOfType(state_.entities.fields(handle), {EntityType::cash, EntityType::bond});
}

// Returns the amount deposited, or 0 where there is no cash or bond holding to take it. The income
// cash pool is the exception: it is opened on its first deposit.
double PlanExecution::applyCashDeposit(EntityHandle handle, const DateTime& time, double amount) {
  if (!state_.entities.holds(handle) && handle == state_.entities.handles().findIncomeCashPool()) {
    openIncomeCashPool(context_, state_, time);
  }
  if (!holdsCashOrBond(handle)) return 0.0;
  moveCash(handle, time, [amount](double value) { return value + amount; });
  return amount;
}

double PlanExecution::applyCashWithdrawal(EntityHandle handle, const DateTime& time, double amount) {
  if (!isHoldingOfType(state_.entities.fields(handle), {EntityType::cash, EntityType::bond})) return 0.0;
  double moved = 0.0;
  moveCash(handle, time, [amount, &moved](double value) {
    // `value` already includes what accrued up to now, so that can be drawn too. Asking 300 of a
    // holding of 200 moves 200 and leaves 0; a balance below zero yields nothing.
    moved = std::clamp(amount, 0.0, std::max(value, 0.0));
    return std::max(0.0, value - amount);
  });
  return moved;
}

// Values one holding up to `time` by a checkpoint made on the spot and handled directly, not
// through dispatch. It therefore does not count as a processed event, and no check for funds
// follows it.
void PlanExecution::advanceHoldingTo(EntityHandle handle, const DateTime& time, int64_t tag, bool skipNearZero) {
  if (dynCast<BasicEntity>(&state_.entities.fields(handle)) == nullptr) return;
  // A pointer of its own keeps the entity alive for the checkpoint, even if the handler replaces
  // the entry.
  const EntityPtr entity = state_.entities.fieldsSource(handle);
  const DateTime* last = state_.entities.lastValued(handle);
  const DateTime from = last != nullptr ? *last : runner_.plan().startDate;
  // A holding already valued at or after `time` is left alone, so calling this twice does not
  // accrue twice.
  if (!from.isBefore(time)) return;
  if (skipNearZero && FinancialCalculator::isCloseToZero(state_.entities.value(handle))) {
    // Nothing worth accruing, but the mark still moves, so that money arriving later does not earn
    // for the empty stretch.
    state_.entities.setLastValued(handle, time);
    return;
  }
  // An interval accrual uses the holding's own frequency; the checkpoint made for the cash policy
  // values by the month.
  const Frequency frequency = tag == eventtag::intervalAccrual ? entity->eventFrequency : Frequency::monthly;
  const CheckPointEvent checkpoint(time, entity, frequency, tag, from, std::nullopt,
                                   {.setUp = state_.entities.sharedHandles(), .handle = handle});
  handleCheckPointEvent(context_, state_, checkpoint);
}

void PlanExecution::advanceAllAccounts(const DateTime& time) {
  const HandleSet& runtimeCash = context_.runtimeCash();
  // Collected beforehand, so that the loop below does not walk the entries while checkpoints
  // change them. Runtime cash is left out because advanceRuntimeCashEntities takes care of it at
  // the end.
  std::vector<EntityHandle> handles;
  for (const EntityHandle handle : state_.entities.inOrder()) {
    if (!runtimeCash.contains(handle)) handles.push_back(handle);
  }
  for (const EntityHandle handle : handles) advanceHoldingTo(handle, time, eventtag::intervalAccrual, true);
  advanceRuntimeCashEntities(context_, state_, time);
}

void PlanExecution::advanceCashPolicyAccounts(const DateTime& time) {
  // Valued just before the policy's pass at .558, like the day's other checkpoints.
  const DateTime valuationTime = endOfDayTagged(time.toUtc(), eventtag::checkpoint);
  for (const EntityHandle handle : runner_.cashPolicyValuedHandles()) {
    // A handle may have no entry at this point of the run. Holdings near zero are valued here as
    // well, unlike in advanceAllAccounts.
    if (state_.entities.holds(handle)) advanceHoldingTo(handle, valuationTime, eventtag::checkpoint, false);
  }
  advanceRuntimeCashEntities(context_, state_, valuationTime);
}

// Year ends.

void PlanExecution::recordYearlyNetWorthForCompletedPeriod(int64_t year) {
  if (!emitYearlyNetWorth_) return;
  // Reads the entities and the index as they stand, so it has to run before the next period
  // changes them.
  yearlyNetWorth_.push_back(YearlyNetWorthPoint::ofEntities(year, state_.entities, inflationIndex_));
}

void PlanExecution::closePeriod(const DateTime& snapshotTime) {
  // Mostly pointers into the run's state, not copies: the handler reads the period where it lies
  // and adds its output to snapshots_ and summaries_.
  const PeriodCloseInputs inputs{
      .eventTime = snapshotTime,
      .entities = &state_.entities,
      .derivedEntities = &state_.periodDerived,
      .taxEntities = &state_.periodTaxEntities,
      .taxFigures = &state_.periodTaxes,
      .federalComputation = state_.periodFederalComputation ? &*state_.periodFederalComputation : nullptr,
      .holdingYields = &state_.periodYields,
      .yieldSources = &state_.yieldSources,
      .expenseFigures = &state_.periodExpenses,
      .incomeFigures = &state_.periodIncomes,
      .periodStart = periodStart_,
      .periodStartValue = periodStartNetWorth_,
      .inflationIndex = inflationIndex_,
      .assumptions = context_.assumptions().generateAssumptions(snapshotTime, TimeSpan::year()),
      .keepSnapshots = emitSnapshots_,
      .keepSummaries = emitSummaries_,
      .withdrawalsByBucket = &state_.withdrawalAccumulator,
      .captureFinancialSnapshot = emitFinancialSnapshots_,
      .snapshots = &snapshots_,
      .summaries = &summaries_,
  };
  PeriodCloseResult result = context_.snapshotHandler().handleSnapshotEvent(inputs);
  periodStart_ = result.nextPeriodStart;
  periodStartNetWorth_ = result.endValue;
  // Cleared only after the handler has read them through the inputs; what stayed behind would be
  // counted again in the next period.
  state_.periodDerived.clear();
  state_.periodTaxEntities.clear();
  state_.periodTaxes.clear();
  state_.periodFederalComputation.reset();
  state_.periodYields.clear();
  state_.periodExpenses.clear();
  state_.periodIncomes.clear();
  state_.withdrawalAccumulator.clear();
  ++periodCount_;
  finalFinancialSnapshot_ = std::move(result.projectedSnapshot);
  terminalSnapshotTime_ = snapshotTime;
}

// Checks first that the figures are finite, so that a run gone to NaN or infinity stops before it
// writes a result for the year.
void PlanExecution::handleSnapshotEvent(const SnapshotEvent& event) {
  requireFiniteRunFigures(state_.entities, event.time.toUtc().year());
  // Yearly net worth is not among these outputs: it needs no closed period, and the short path
  // records it too.
  if (!emitSnapshots_ && !emitSummaries_ && !emitFinancialSnapshots_) {
    rolloverOutputlessPeriod(event.time);
    return;
  }
  recordYearlyNetWorthForCompletedPeriod(periodStart_.year());
  closePeriod(event.time);
  // These year-end balances are what the following year's required distributions are handed.
  if (!priorYearEndBalances_.empty()) captureRmdPriorYearEndBalances();
}

// Turns the year without building any result, which spares batch runs the cost of closePeriod.
void PlanExecution::rolloverOutputlessPeriod(const DateTime& time) {
  recordYearlyNetWorthForCompletedPeriod(periodStart_.year());
  if (!priorYearEndBalances_.empty()) captureRmdPriorYearEndBalances();
  // The next period starts on January 1 of the following year: one that began in 2025 is followed
  // by one from January 1, 2026. The year-end records above have to be taken before this line
  // moves the year on.
  periodStart_ = DateTime::utc(periodStart_.year() + 1, 1, 1);
  periodStartNetWorth_ = state_.entities.netWorth();
  state_.periodDerived.clear();
  state_.periodTaxEntities.clear();
  state_.periodTaxes.clear();
  state_.periodFederalComputation.reset();
  state_.withdrawalAccumulator.clear();
  ++periodCount_;
  terminalSnapshotTime_ = time;
}

}  // namespace kestrova::engine
