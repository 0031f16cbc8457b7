/*
 * Produces a run's events in time order from a queue that refills itself. The constructor queues
 * the first occurrence of the recurring items, and taking an event through removeNextAndAdvance
 * queues its successor. Checkpoints and automatic investments continue from the time the taken one
 * settled until, while the other kinds work out their own next date. A January 1 transition or
 * first minimum distribution in a later year is started by the snapshot that closes the year
 * before. Times carry a tag in their milliseconds, which orders the events of one day.
 */
#include "engine/runner/schedule/event_scheduler.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

// The tag becomes the milliseconds, so events of one January 1 have an order: a household
// transition at 00:00:00.002 comes before a minimum distribution at 00:00:00.003.
DateTime januaryFirst(int64_t year, int64_t tag) {
  return DateTime::utc(year, 1, 1, 0, 0, 0, tag);
}

// The reset applies only to a plan that starts before today and ends after it.
std::optional<DateTime> resetDayOf(const EventSchedulerParams& params) {
  // A date without a snapshot, or a snapshot without a date, gives no reset. Both comparisons
  // below are strict, so a reset date equal to the start or the end gives none either.
  if (!params.resetDate || !params.resetSnapshot) return std::nullopt;
  if (!params.resetDate->isAfter(params.startDate) || !params.resetDate->isBefore(params.endTime)) return std::nullopt;
  return midnightOf(*params.resetDate);
}

bool isFlow(const Entity& entity) {
  return isa<FlowEntity>(entity);
}

// An aggregating flow's last bucket ends on the flow's last day, and so does the last year of an
// annual income or expense that ends before December 31, which would otherwise pay nothing.
bool endsOnLastDay(const Entity& entity, bool aggregates) {
  return aggregates || (isFlow(entity) && entity.eventFrequency == Frequency::annual);
}

// Cuts a bucket to the end date when that day ends strictly inside it. An annual income ending
// 2027-08-20 has the bucket from 2026-12-31 to 2027-12-31 cut to August 20. The next window starts
// at that very time, so the candidate is no longer after it, the bucket keeps its December 31 end
// and withinEntityWindow turns it down, which ends the chain.
DateTime clampBucketToEnd(bool clamps, const DateTime& bucketEnd, const std::optional<DateTime>& endDate,
                          const DateTime& windowStart, int64_t tag) {
  if (!clamps || !endDate) return bucketEnd;
  const DateTime candidate = endOfDayTagged(*endDate, tag);
  return candidate.isAfter(windowStart) && candidate.isBefore(bucketEnd) ? candidate : bucketEnd;
}

// Both bounds are widened to whole days, so a bucket ending at any time on the start day or the
// end day still counts.
bool withinEntityWindow(const Entity& entity, const DateTime& bucketEnd) {
  if (entity.startDate && bucketEnd.isBefore(midnightOf(*entity.startDate))) return false;
  if (entity.endDate && bucketEnd.isAfter(endOfDay(*entity.endDate))) return false;
  return true;
}

}  // namespace

// The calendar is built from params_, not from the moved argument, so params_ must stay declared
// before calendar_ in the class.
EventScheduler::EventScheduler(EventSchedulerParams params)
    : params_(std::move(params)),
      calendar_(params_.startDate, params_.endTime, params_.precision, resetDayOf(params_)) {
  const DateTime& start = params_.startDate;
  const int64_t startYear = start.year();

  const DateTime& end = params_.endTime;
  // The closings fall on December 31 of the start year, or on the run's last day when that comes
  // first: a run ending 2026-11-30 has its tax at 23:59:59.888 that day.
  queueWithinRun(std::make_shared<const TaxEvent>(yearClosingTime(startYear, eventtag::tax, end)));
  queueWithinRun(
      std::make_shared<const InflationAdjustmentEvent>(yearClosingTime(startYear, eventtag::inflationAdjustment, end)));
  queueWithinRun(std::make_shared<const SnapshotEvent>(yearClosingTime(startYear, eventtag::snapshot, end)));

  // Later years are left to advanceRecurring. A transition in the start year passes queueWithinRun
  // if the plan starts at midnight on January 1, since 00:00:00.002 is after it, but not if the
  // plan starts in June.
  for (const int64_t year : params_.householdTransitionYears) {
    if (year <= startYear) {
      queueWithinRun(
          std::make_shared<const HouseholdTransitionEvent>(januaryFirst(year, eventtag::householdTransition)));
    }
  }

  if (const auto resetDay = resetDayOf(params_)) {
    // With a numbering, the snapshot's entities are looked up here, so one that has no number
    // makes the constructor throw before an event is taken.
    queue_.add(std::make_shared<const ResetAccountBalancesEvent>(
        DateTime::utc(resetDay->year(), resetDay->month(), resetDay->day(), 0, 0, 0, eventtag::resetAccountBalances),
        *params_.resetSnapshot,
        params_.entityHandles ? SnapshotEntityHandles::of(*params_.resetSnapshot, *params_.entityHandles)
                              : SnapshotEntityHandles{}));
  }

  const FinancialSnapshot& snapshot = params_.startSnapshot;
  // The order of queueing matters for events of equal time: monthly incomes A and B, queued in
  // plan order, fire as A and then B.
  for (const auto& asset : snapshot.assets) queueFirstCheckpoint(asset);
  for (const auto& debt : snapshot.debts) queueFirstCheckpoint(debt);
  for (const auto& account : snapshot.investmentAccounts) {
    for (const auto& holding : account->entities) queueFirstCheckpoint(holding);
  }
  for (const auto& account : snapshot.cashAccounts) {
    for (const auto& holding : account->entities) queueFirstCheckpoint(holding);
  }
  for (const auto& flow : params_.flowEntities) queueFirstCheckpoint(flow);

  for (const auto& investment : params_.autoInvestments) queueFirstAutoInvestment(investment);

  const auto& strategies = params_.rothConversionStrategies;
  // One event carries the whole list, disabled strategies included, and is queued as soon as one
  // of them is enabled.
  if (std::any_of(strategies.begin(), strategies.end(), [](const auto& s) { return !s->disabled; })) {
    queueWithinRun(std::make_shared<const RothConversionEvent>(
        endOfDayTagged(startYear, 12, 31, eventtag::rothConversion), strategies));
  }

  // A plan starting at midnight on 2026-01-01 gets its first distribution at 00:00:00.003 that
  // day; one starting in June 2026 gets it on 2027-01-01. The flag keeps the snapshot branch of
  // advanceRecurring from starting a second chain.
  if (params_.firstRmdYear && *params_.firstRmdYear <= startYear) {
    DateTime first = januaryFirst(startYear, eventtag::requiredMinimumDistribution);
    if (!first.isAfter(start)) first = januaryFirst(startYear + 1, eventtag::requiredMinimumDistribution);
    if (!first.isAfter(params_.endTime)) {
      queue_.add(std::make_shared<const RequiredMinimumDistributionEvent>(first));
      rmdScheduled_ = true;
    }
  }

  // The first pass is at the end of the start month, even if the plan starts in the middle of it.
  // The surplus pass has the later tag, 570 against 558, so it follows the restoring pass of the
  // same day.
  if (params_.cashPolicyActive) {
    const int64_t lastDay = daysInMonth(startYear, start.month());
    queueWithinRun(std::make_shared<const CashPolicyEvent>(
        endOfDayTagged(startYear, start.month(), lastDay, eventtag::cashPolicyRestore), false));
    if (params_.cashSurplusInvest) {
      queueWithinRun(std::make_shared<const CashPolicyEvent>(
          endOfDayTagged(startYear, start.month(), lastDay, eventtag::cashPolicySurplus), true));
    }
  }
}

// An event dropped here starts no chain, because its successors would be made only when it is
// taken.
void EventScheduler::queueWithinRun(EventPtr event) {
  if (event->time.isAfter(params_.startDate) && !event->time.isAfter(params_.endTime)) queue_.add(std::move(event));
}

// The first window opens at the later of the entity's start and the plan's start. A one-time
// income dated 2020-05-01 in a plan starting 2026-01-01 therefore fires at the end of 2026-01-01.
void EventScheduler::queueFirstCheckpoint(const EntityPtr& entity) {
  if (entity->eventFrequency == Frequency::never) return;
  const DateTime windowStart =
      entity->startDate && entity->startDate->isAfter(params_.startDate) ? *entity->startDate : params_.startDate;
  // May be coarser than the entity's own frequency: with a three-month interval, a monthly income
  // gets one checkpoint per three months. The own frequency is still passed along wherever
  // occurrences matter.
  const Frequency scheduled = calendar_.scheduledFrequencyFor(entity->eventFrequency);
  // Incomes are tagged 545 and other entities 555, so on one day incomes are handled first.
  const int64_t tag = dynCast<Income>(entity.get()) ? eventtag::incomeCheckpoint : eventtag::checkpoint;
  const DateTime bucketEnd =
      entity->eventFrequency == Frequency::oneTime
          ? endOfDayTagged(windowStart, tag)
          : calendar_.calculateNextEventDate(windowStart, scheduled, tag, entity->eventFrequency);
  const bool aggregates = isFlow(*entity) && calendar_.aggregatesOccurrences(entity->eventFrequency, scheduled);
  queueCheckpoint(entity, windowStart, bucketEnd, scheduled, tag, aggregates);
}

// Serves both the first checkpoint and the successors. Each early return leaves the entity with no
// pending checkpoint, which ends its chain.
void EventScheduler::queueCheckpoint(const EntityPtr& entity, const DateTime& windowStart,
                                     const DateTime& firstBucketEnd, Frequency scheduled, int64_t tag,
                                     bool aggregates) {
  if (firstBucketEnd.isAfter(params_.endTime)) return;
  const DateTime bucketEnd =
      clampBucketToEnd(endsOnLastDay(*entity, aggregates), firstBucketEnd, entity->endDate, windowStart, tag);
  if (!withinEntityWindow(*entity, bucketEnd)) return;
  // Must come after the checks above: flowFiringTime may queue an accrual, which would otherwise
  // stay in the queue for a checkpoint that was turned down.
  const DateTime time = flowFiringTime(windowStart, bucketEnd, tag, aggregates);
  queue_.add(std::make_shared<const CheckPointEvent>(time, entity, scheduled, tag, windowStart, bucketEnd,
                                                     scheduledHandleOf(params_.entityHandles, entity.get())));
}

void EventScheduler::queueFirstAutoInvestment(const std::shared_ptr<const AutoInvestment>& investment) {
  if (!investment->shouldSchedule()) return;
  const DateTime windowStart = investment->startDate && investment->startDate->isAfter(params_.startDate)
                                   ? *investment->startDate
                                   : params_.startDate;
  const Frequency scheduled = calendar_.scheduledFrequencyFor(investment->frequency);
  const DateTime bucketEnd =
      investment->frequency == Frequency::oneTime
          ? endOfDayTagged(windowStart, eventtag::autoInvestment)
          : calendar_.calculateNextEventDate(windowStart, scheduled, eventtag::autoInvestment, investment->frequency);
  queueAutoInvestment(investment, windowStart, bucketEnd, scheduled,
                      calendar_.aggregatesOccurrences(investment->frequency, scheduled));
}

// The counterpart of queueCheckpoint for automatic investments. Only an aggregating bucket is cut
// to the end date here; an annual investment that doesn't aggregate is not, unlike an annual flow.
void EventScheduler::queueAutoInvestment(const std::shared_ptr<const AutoInvestment>& investment,
                                         const DateTime& windowStart, const DateTime& firstBucketEnd,
                                         Frequency scheduled, bool aggregates) {
  if (firstBucketEnd.isAfter(params_.endTime)) return;
  const DateTime bucketEnd =
      clampBucketToEnd(aggregates, firstBucketEnd, investment->endDate, windowStart, eventtag::autoInvestment);
  const bool beforeStart = (investment->startDate && bucketEnd.isBefore(midnightOf(*investment->startDate))) ||
                           bucketEnd.isBefore(params_.startDate);
  const bool afterEnd = investment->endDate && bucketEnd.isAfter(endOfDay(*investment->endDate));
  if (beforeStart || afterEnd) return;
  const DateTime time = flowFiringTime(windowStart, bucketEnd, eventtag::autoInvestment, aggregates);
  queue_.add(std::make_shared<const AutoInvestmentEvent>(time, investment, scheduled, windowStart, bucketEnd));
}

// An aggregating bucket fires on the day of its midpoint. From 2026-01-01 00:00 to 2026-03-31
// 23:59:59.545 is just under 90 days; half of that lands late on February 14, so an income fires
// at 23:59:59.545 that day.
DateTime EventScheduler::flowFiringTime(const DateTime& windowStart, const DateTime& bucketEnd, int64_t tag,
                                        bool aggregates) {
  if (!aggregates) return bucketEnd;
  const DateTime midpoint = windowStart.add(DateTime::Duration(bucketEnd.difference(windowStart).count() / 2));
  const DateTime candidate = endOfDayTagged(midpoint, tag);
  // A bucket too short to have a day's end strictly inside it fires at its own end and gets no
  // accrual. From one day's end to the next, the midpoint's day ends exactly at the bucket end.
  if (!candidate.isAfter(windowStart) || !candidate.isBefore(bucketEnd)) return bucketEnd;
  const DateTime accrual = endOfDayTagged(midpoint, eventtag::intervalAccrual);
  // Flows that fire on the same day share one accrual: the set refuses a time it has already seen,
  // even after that accrual was taken. Its tag 540 puts it before the incomes at 545 and the
  // expenses at 555.
  if (accrualTimes_.insert(accrual.microsecondsSinceEpoch()).second) {
    queue_.add(std::make_shared<const IntervalAccrualEvent>(accrual));
  }
  return candidate;
}

bool EventScheduler::moveNext() {
  if (queue_.isEmpty()) {
    // Dropping the last event makes current() throw once the schedule has run out.
    current_.reset();
    return false;
  }
  current_ = removeNextAndAdvance();
  return true;
}

const EventPtr& EventScheduler::current() const {
  if (!current_) throw StateError("No current event");
  return current_;
}

std::vector<EventPtr> EventScheduler::moveNextBatchAtSameTime() {
  if (queue_.isEmpty()) {
    current_.reset();
    return {};
  }
  // Gathered in the scheduler's buffer, then moved into a batch of exactly their number.
  std::vector<EventPtr>& taken = batchBuffer_;
  // The buffer keeps its capacity between batches but still holds the emptied pointers of the last
  // one.
  taken.clear();
  taken.push_back(removeNextAndAdvance());
  while (queue_.isNotEmpty() && queue_.first()->time == taken.front()->time) taken.push_back(removeNextAndAdvance());
  // Must be copied before the next line moves the pointers out of the buffer.
  current_ = taken.back();
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

// Needs a queue that is not empty; both callers check that first. The successor is queued before
// the event is handed out.
EventPtr EventScheduler::removeNextAndAdvance() {
  EventPtr event = queue_.removeFirst();
  if (event->kind() == PlanEventKind::checkPoint && event->entity) {
    const auto* checkpoint = static_cast<const CheckPointEvent*>(event.get());
    const Entity& entity = *checkpoint->entity;
    if (entity.eventFrequency != Frequency::never && entity.eventFrequency != Frequency::oneTime) {
      // Continues from the bucket's end, not from the firing time. A checkpoint fired on February
      // 14 that settles until March 31 is followed by the bucket from March 31 to June 30;
      // starting from February 14 would count the days between twice.
      const DateTime from = checkpoint->settledUntil();
      const Frequency scheduled = calendar_.scheduledFrequencyFor(entity.eventFrequency);
      const bool aggregates = isFlow(entity) && calendar_.aggregatesOccurrences(entity.eventFrequency, scheduled);
      queueCheckpoint(
          checkpoint->entity, from,
          calendar_.calculateNextEventDate(from, scheduled, checkpoint->millisecondTag, entity.eventFrequency),
          scheduled, checkpoint->millisecondTag, aggregates);
    }
  } else if (event->kind() == PlanEventKind::autoInvestment) {
    const auto* investmentEvent = static_cast<const AutoInvestmentEvent*>(event.get());
    if (investmentEvent->frequency != Frequency::oneTime && investmentEvent->frequency != Frequency::never) {
      const auto& investment = investmentEvent->investment;
      const DateTime from = investmentEvent->settledUntil();
      // The scheduled frequency is read back from the event, while the investment's own frequency
      // says whether occurrences are aggregated.
      queueAutoInvestment(investment, from,
                          calendar_.calculateNextEventDate(from, investmentEvent->frequency,
                                                           investmentEvent->millisecondTag, investment->frequency),
                          investmentEvent->frequency,
                          calendar_.aggregatesOccurrences(investment->frequency, investmentEvent->frequency));
    }
  } else {
    advanceRecurring(*event);
  }
  return event;
}

void EventScheduler::advanceRecurring(const BaseEvent& event) {
  // The snapshot is the last event of a year's closing, so it starts what falls on the next
  // January 1: the snapshot of 2030 queues a transition for 2031-01-01. A snapshot on the last day
  // of a run ending 2028-06-30 queues nothing, as 2029-01-01 is past the end.
  if (event.kind() == PlanEventKind::snapshot) {
    const int64_t nextYear = event.time.year() + 1;
    const auto& years = params_.householdTransitionYears;
    if (std::find(years.begin(), years.end(), nextYear) != years.end()) {
      const DateTime transition = januaryFirst(nextYear, eventtag::householdTransition);
      if (!transition.isAfter(params_.endTime))
        queue_.add(std::make_shared<const HouseholdTransitionEvent>(transition));
    }
    // With a first year of 2032, the snapshot of 2031 queues the first distribution and sets the
    // flag; those of later years come from the event's own successor below.
    if (!rmdScheduled_ && params_.firstRmdYear && nextYear >= *params_.firstRmdYear) {
      const DateTime first = januaryFirst(nextYear, eventtag::requiredMinimumDistribution);
      if (!first.isAfter(params_.endTime)) {
        queue_.add(std::make_shared<const RequiredMinimumDistributionEvent>(first));
        rmdScheduled_ = true;
      }
    }
  }
  // Either step may give nothing, no next date or no next event, and then the chain ends.
  if (const auto next = event.calculateNextEventDate(params_.endTime)) {
    if (auto successor = event.createNextEvent(*next)) queue_.add(std::move(successor));
  }
}

}  // namespace kestrova::engine
