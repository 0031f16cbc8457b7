/*
 * Builds the events of a plan run, works out how each recurs, and holds them in a queue in time
 * order. An event recurs in two steps: calculateNextEventDate gives the next time within the run,
 * then createNextEvent builds a new event there, carrying over what the kind needs, or returns
 * null when it has no successor. Each kind's millisecond tag goes into its times, so kinds that
 * fire in the same second stay in a fixed order. The queue breaks the remaining ties by order of
 * insertion.
 */
#include "engine/runner/schedule/plan_events.h"

#include <algorithm>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/hash_combine.h"
#include "engine/runner/schedule/recurrence.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"

namespace kestrova::engine {

namespace {

// The static casts rely on kind() naming the entity's real class, so a kind must never be reported
// by another type.
bool isPaidFlow(const Entity& entity) {
  switch (entity.kind()) {
    case EntityKind::income:
    case EntityKind::expense: return true;
    case EntityKind::asset: {
      const auto& asset = static_cast<const Asset&>(entity);
      return asset.loan || asset.appreciationRate;
    }
    // A debt with a monthly payment is paid down.
    case EntityKind::debt: return static_cast<const Debt&>(entity).monthlyPayment > 0;
    case EntityKind::basic:
    case EntityKind::federalTaxComputation: return false;
  }
  return false;
}

}  // namespace

BaseEvent::BaseEvent(PlanEventKind eventKind, DateTime time_, Frequency frequency_, int64_t millisecondTag_,
                     EntityPtr entity_)
    : time(time_),
      entity(std::move(entity_)),
      frequency(frequency_),
      millisecondTag(millisecondTag_),
      kind_(eventKind) {}

std::optional<DateTime> BaseEvent::calculateNextEventDate(const DateTime& endTime) const {
  const auto next = calculateNextRecurringEventDate(time, frequency, millisecondTag);
  // The limit is inclusive: an occurrence exactly at `endTime` is still returned.
  if (!next || next->isAfter(endTime)) return std::nullopt;
  return next;
}

// Two null entities match, as does one shared entity; otherwise the entities are compared by
// value, so separately built but equal ones also match.
bool BaseEvent::operator==(const BaseEvent& other) const {
  const bool sameEntity = entity == other.entity || (entity && other.entity && *entity == *other.entity);
  return kind() == other.kind() && time == other.time && sameEntity && frequency == other.frequency &&
         millisecondTag == other.millisecondTag;
}

// Mixes in the fields that operator== compares. The entity is hashed by content rather than
// address, because equal events may hold different entity objects. A field that equality ignores
// must stay out, or equal events could hash apart.
size_t eventHash(const BaseEvent& event) {
  size_t seed = static_cast<size_t>(event.kind());
  const auto combine = [&seed](size_t value) { seed = hashCombine(seed, value); };
  combine(std::hash<int64_t>{}(event.time.microsecondsSinceEpoch()));
  combine(event.time.isUtc() ? 1 : 2);
  combine(event.entity ? entityHash(*event.entity) : 0);
  combine(static_cast<size_t>(event.frequency));
  combine(std::hash<int64_t>{}(event.millisecondTag));
  return seed;
}

ResetAccountBalancesEvent::ResetAccountBalancesEvent(DateTime time_, FinancialSnapshot snapshot_,
                                                     SnapshotEntityHandles snapshotHandles_)
    : BaseEvent(PlanEventKind::resetAccountBalances, time_, Frequency::oneTime, eventtag::resetAccountBalances),
      snapshot(std::move(snapshot_)),
      snapshotHandles(std::move(snapshotHandles_)) {}

HouseholdTransitionEvent::HouseholdTransitionEvent(DateTime time_)
    : BaseEvent(PlanEventKind::householdTransition, time_, Frequency::oneTime, eventtag::householdTransition) {}

RequiredMinimumDistributionEvent::RequiredMinimumDistributionEvent(DateTime time_)
    : BaseEvent(PlanEventKind::requiredMinimumDistribution, time_, Frequency::annual,
                eventtag::requiredMinimumDistribution) {}

// Builds the date from the year alone, whatever day this event fired: any time in 2030 leads to
// January 1, 2031 at 00:00:00.003, the tag serving as the milliseconds.
std::optional<DateTime> RequiredMinimumDistributionEvent::calculateNextEventDate(const DateTime& endTime) const {
  const DateTime next = DateTime::utc(time.year() + 1, 1, 1, 0, 0, 0, millisecondTag);
  if (next.isAfter(endTime)) return std::nullopt;
  return next;
}

EventPtr RequiredMinimumDistributionEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const RequiredMinimumDistributionEvent>(time_);
}

IntervalAccrualEvent::IntervalAccrualEvent(DateTime time_)
    : BaseEvent(PlanEventKind::intervalAccrual, time_, Frequency::oneTime, eventtag::intervalAccrual) {}

// An empty result has a null `setUp`, which matches no numbering's address, so a checkpoint
// carrying it finds no handle.
ScheduledEntityHandle scheduledHandleOf(const std::shared_ptr<const EntityHandles>& setUp, const Entity* entity) {
  if (setUp == nullptr) return {};
  const std::optional<EntityHandle> known = setUp->findEntity(entity);
  if (!known) return {};
  return {.setUp = setUp, .handle = *known};
}

// The base is initialised first and takes over `entity_`, so settlesFlow_ must read the inherited
// `entity`; the parameter has been moved from by then.
CheckPointEvent::CheckPointEvent(DateTime time_, EntityPtr entity_, Frequency frequency_, int64_t millisecondTag_,
                                 DateTime windowStart_, std::optional<DateTime> bucketEnd_,
                                 ScheduledEntityHandle entityHandle_)
    : BaseEvent(PlanEventKind::checkPoint, time_, frequency_, millisecondTag_, std::move(entity_)),
      windowStart(windowStart_),
      bucketEnd(bucketEnd_),
      entityHandle(std::move(entityHandle_)),
      settlesFlow_(entity != nullptr && isPaidFlow(*entity)) {}

// The successor's window starts at this event's time, so consecutive windows meet without a gap.
// It has no bucket end and therefore settles up to its own firing time.
EventPtr CheckPointEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const CheckPointEvent>(time_, entity, frequency, millisecondTag, time, std::nullopt,
                                                 entityHandle);
}

// The phase selects the tag: 558 puts a restore pass before automatic investments at 560, and 570
// puts a surplus pass after them on the same day.
CashPolicyEvent::CashPolicyEvent(DateTime time_, bool surplusPhase_)
    : BaseEvent(PlanEventKind::cashPolicy, time_, Frequency::monthly,
                surplusPhase_ ? eventtag::cashPolicySurplus : eventtag::cashPolicyRestore),
      surplusPhase(surplusPhase_) {}

EventPtr CashPolicyEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const CashPolicyEvent>(time_, surplusPhase);
}

AutoInvestmentEvent::AutoInvestmentEvent(DateTime time_, std::shared_ptr<const AutoInvestment> investment_,
                                         Frequency frequency_, DateTime windowStart_,
                                         std::optional<DateTime> bucketEnd_)
    : BaseEvent(PlanEventKind::autoInvestment, time_, frequency_, eventtag::autoInvestment),
      investment(std::move(investment_)),
      windowStart(windowStart_),
      bucketEnd(bucketEnd_) {}

EventPtr AutoInvestmentEvent::createNextEvent(const DateTime& time_) const {
  if (investment->endDate) {
    const DateTime& end = *investment->endDate;
    // The end date counts in full: with an end of June 15, a successor at 23:59:59.560 that day is
    // still made, and one on June 16 gives null.
    if (time_.isAfter(endOfDayTagged(end.year(), end.month(), end.day(), millisecondTag))) return nullptr;
  }
  return std::make_shared<const AutoInvestmentEvent>(time_, investment, frequency, time, std::nullopt);
}

// `year` is derived from the firing time, so a successor gets its own year while sharing the same
// strategies.
RothConversionEvent::RothConversionEvent(DateTime time_,
                                         std::vector<std::shared_ptr<const RothConversionStrategy>> strategies_)
    : BaseEvent(PlanEventKind::rothConversion, time_, Frequency::annual, eventtag::rothConversion),
      strategies(std::move(strategies_)),
      year(time_.year()) {}

EventPtr RothConversionEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const RothConversionEvent>(time_, strategies);
}

// For a run ending June 30, 2040 at 23:59:59.999, tag 888 gives June 30 at 23:59:59.888 for 2040.
// If the run ends on December 31 at .999, the end is not before the tagged last day, so December
// 31 stands.
DateTime yearClosingTime(int64_t year, int64_t millisecondTag, const DateTime& endTime) {
  const DateTime lastDay = endOfDayTagged(year, 12, 31, millisecondTag);
  const DateTime end = endTime.toUtc();
  return end.year() == year && end.isBefore(lastDay) ? endOfDayTagged(end, millisecondTag) : lastDay;
}

// The subclasses' tags order a closing day: tax at 888, inflation at 950, then the snapshot at
// 998.
YearClosingEvent::YearClosingEvent(PlanEventKind eventKind, DateTime time_, int64_t millisecondTag_)
    : BaseEvent(eventKind, time_, Frequency::annual, millisecondTag_) {}

std::optional<DateTime> YearClosingEvent::calculateNextEventDate(const DateTime& endTime) const {
  // Counts on from the year of this event, so after a partial last year the next closing falls in
  // a year beyond `endTime` and the recurrence stops.
  const DateTime next = yearClosingTime(time.toUtc().year() + 1, millisecondTag, endTime);
  if (next.isAfter(endTime)) return std::nullopt;
  return next;
}

TaxEvent::TaxEvent(DateTime time_) : YearClosingEvent(PlanEventKind::tax, time_, eventtag::tax) {}

EventPtr TaxEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const TaxEvent>(time_);
}

InflationAdjustmentEvent::InflationAdjustmentEvent(DateTime time_)
    : YearClosingEvent(PlanEventKind::inflationAdjustment, time_, eventtag::inflationAdjustment) {}

EventPtr InflationAdjustmentEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const InflationAdjustmentEvent>(time_);
}

SnapshotEvent::SnapshotEvent(DateTime time_) : YearClosingEvent(PlanEventKind::snapshot, time_, eventtag::snapshot) {}

EventPtr SnapshotEvent::createNextEvent(const DateTime& time_) const {
  return std::make_shared<const SnapshotEvent>(time_);
}

// The standard heap algorithms keep the greatest element in front, so ordering by "later" brings
// the earliest event there. They are not stable by themselves; the unique, rising sequence number
// makes equal instants leave in insertion order.
bool StableEventQueue::Later::operator()(const QueuedEvent& a, const QueuedEvent& b) const {
  return a.timeMicros != b.timeMicros ? a.timeMicros > b.timeMicros : a.sequence > b.sequence;
}

void StableEventQueue::add(EventPtr event) {
  // Read before the push, because the braced initialiser moves `event` away first.
  const int64_t timeMicros = event->time.microsecondsSinceEpoch();
  heap_.push_back({std::move(event), timeMicros, nextSequence_++});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

EventPtr StableEventQueue::removeFirst() {
  if (heap_.empty()) throw StateError("No element");
  // Moves the earliest entry to the back of the vector, where its pointer can be moved out before
  // the slot is dropped.
  std::pop_heap(heap_.begin(), heap_.end(), Later{});
  EventPtr event = std::move(heap_.back().event);
  heap_.pop_back();
  return event;
}

// Throws StateError on an empty queue. The reference points into the heap's storage, so it must
// not be kept across an add or removeFirst.
const EventPtr& StableEventQueue::first() const {
  if (heap_.empty()) throw StateError("No element");
  return heap_.front().event;
}

}  // namespace kestrova::engine
