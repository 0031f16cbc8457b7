#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/schedule/recurrence.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

struct EventSchedulerParams {
  std::vector<std::shared_ptr<const AutoInvestment>> autoInvestments;
  bool cashPolicyActive = false;
  // The policy has a maximum and invests its surplus.
  bool cashSurplusInvest = false;
  // The plan's end date at 23:59:59.999 UTC.
  DateTime endTime;
  PlanExecutionPrecision precision;
  // The earliest year anybody can owe a minimum distribution.
  std::optional<int64_t> firstRmdYear;
  // Ascending years in which a household transition happens.
  std::vector<int64_t> householdTransitionYears;
  // The plan's effective incomes followed by its expenses.
  std::vector<EntityPtr> flowEntities;
  // Today, when the plan starts before today.
  std::optional<DateTime> resetDate;
  std::optional<FinancialSnapshot> resetSnapshot;
  std::vector<std::shared_ptr<const RothConversionStrategy>> rothConversionStrategies;
  DateTime startDate;
  FinancialSnapshot startSnapshot;
  // The set-up's numbering of its entities, given to the checkpoints of the entities it numbered;
  // none without one.
  std::shared_ptr<const EntityHandles> entityHandles;
};

// Produces the events of one run in time order. Each recurring item has one pending event; its
// successor is queued when it is taken, so a schedule depends only on the plan, the start state
// and the run settings, never on balances.
class EventScheduler {
 public:
  explicit EventScheduler(EventSchedulerParams params);

  // Takes the next event into current(); false when none is left.
  bool moveNext();
  // The event taken last; throws StateError when there is none.
  const EventPtr& current() const;
  // The next event and every further one at exactly the same time; empty when none is left.
  std::vector<EventPtr> moveNextBatchAtSameTime();

  bool isEmpty() const { return queue_.isEmpty(); }
  bool isNotEmpty() const { return queue_.isNotEmpty(); }

 private:
  // Queues `event` when it lies strictly after the start and not after the end.
  void queueWithinRun(EventPtr event);
  void queueFirstCheckpoint(const EntityPtr& entity);
  void queueFirstAutoInvestment(const std::shared_ptr<const AutoInvestment>& investment);
  void queueCheckpoint(const EntityPtr& entity, const DateTime& windowStart, const DateTime& firstBucketEnd,
                       Frequency scheduled, int64_t tag, bool aggregates);
  void queueAutoInvestment(const std::shared_ptr<const AutoInvestment>& investment, const DateTime& windowStart,
                           const DateTime& firstBucketEnd, Frequency scheduled, bool aggregates);
  DateTime flowFiringTime(const DateTime& windowStart, const DateTime& bucketEnd, int64_t tag, bool aggregates);
  EventPtr removeNextAndAdvance();
  void advanceRecurring(const BaseEvent& event);

  EventSchedulerParams params_;
  RecurrenceCalendar calendar_;
  std::set<int64_t> accrualTimes_;
  bool rmdScheduled_ = false;
  StableEventQueue queue_;
  EventPtr current_;
  std::vector<EventPtr> batchBuffer_;
};

}  // namespace kestrova::engine
