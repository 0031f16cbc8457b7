#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/plan/auto_investment.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/snapshot_entity_handles.h"
#include "engine/state/entity.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

// The millisecond at which each kind of event fires within its second; it orders the kinds of
// one day. January 1 events fire at 00:00:00 plus their tag, all others at 23:59:59 plus it.
namespace eventtag {
inline constexpr int64_t resetAccountBalances = 1;
inline constexpr int64_t householdTransition = 2;
inline constexpr int64_t requiredMinimumDistribution = 3;
inline constexpr int64_t intervalAccrual = 540;
inline constexpr int64_t incomeCheckpoint = 545;
inline constexpr int64_t checkpoint = 555;
inline constexpr int64_t cashPolicyRestore = 558;
inline constexpr int64_t autoInvestment = 560;
inline constexpr int64_t cashPolicySurplus = 570;
inline constexpr int64_t rothConversion = 880;
inline constexpr int64_t tax = 888;
inline constexpr int64_t inflationAdjustment = 950;
inline constexpr int64_t snapshot = 998;
// The run ends after every event of its last day.
inline constexpr int64_t runEnd = 999;
}  // namespace eventtag

enum class PlanEventKind {
  resetAccountBalances,
  householdTransition,
  requiredMinimumDistribution,
  intervalAccrual,
  checkPoint,
  cashPolicy,
  autoInvestment,
  rothConversion,
  tax,
  inflationAdjustment,
  snapshot
};

inline constexpr EnumNames<PlanEventKind, 11> planEventKindNames{
    "PlanEventKind",
    {"resetAccountBalances", "householdTransition", "requiredMinimumDistribution", "intervalAccrual", "checkPoint",
     "cashPolicy", "autoInvestment", "rothConversion", "tax", "inflationAdjustment", "snapshot"}};

inline std::string_view jsonName(PlanEventKind value) {
  return planEventKindNames.name(value);
}

class BaseEvent;
// Events are immutable once built and shared between the runs that replay a schedule.
using EventPtr = std::shared_ptr<const BaseEvent>;

// One event of a plan run.
class BaseEvent {
 public:
  virtual ~BaseEvent() = default;

  DateTime time;
  // The holding or flow a checkpoint belongs to; null on every other kind.
  EntityPtr entity;
  // For checkpoints and automatic investments the scheduled frequency after bucketing.
  Frequency frequency;
  int64_t millisecondTag;

  // Stored rather than virtual: the event loop and the schedule read it for every event.
  PlanEventKind kind() const { return kind_; }

  // Orders by instant only; the queue breaks ties by insertion.
  int compareTo(const BaseEvent& other) const { return time.compareTo(other.time); }
  // The next occurrence, or none when the event does not recur or it would be after `endTime`.
  virtual std::optional<DateTime> calculateNextEventDate(const DateTime& endTime) const;
  // The successor at `time`, or null.
  virtual EventPtr createNextEvent(const DateTime& time) const = 0;

  // Same kind, time, entity, frequency and tag; the kinds' own fields take no part.
  bool operator==(const BaseEvent& other) const;

 protected:
  BaseEvent(PlanEventKind eventKind, DateTime time, Frequency frequency, int64_t millisecondTag,
            EntityPtr entity = nullptr);

 private:
  PlanEventKind kind_;
};

size_t eventHash(const BaseEvent& event);

// Puts the balances back to today's values once the run has played the year before today.
class ResetAccountBalancesEvent final : public BaseEvent {
 public:
  ResetAccountBalancesEvent(DateTime time, FinancialSnapshot snapshot, SnapshotEntityHandles snapshotHandles = {});
  FinancialSnapshot snapshot;
  // The set-up's numbers of the snapshot's entities; none without a numbering.
  SnapshotEntityHandles snapshotHandles;
  EventPtr createNextEvent(const DateTime&) const override { return nullptr; }
};

// January 1 of the year after a household member's longevity year.
class HouseholdTransitionEvent final : public BaseEvent {
 public:
  explicit HouseholdTransitionEvent(DateTime time);
  EventPtr createNextEvent(const DateTime&) const override { return nullptr; }
};

// January 1, yearly, once a household member can owe minimum distributions.
class RequiredMinimumDistributionEvent final : public BaseEvent {
 public:
  explicit RequiredMinimumDistributionEvent(DateTime time);
  std::optional<DateTime> calculateNextEventDate(const DateTime& endTime) const override;
  EventPtr createNextEvent(const DateTime& time) const override;
};

// Advances every account to the day on which aggregated flows fire, just before them.
class IntervalAccrualEvent final : public BaseEvent {
 public:
  explicit IntervalAccrualEvent(DateTime time);
  EventPtr createNextEvent(const DateTime&) const override { return nullptr; }
};

// The number a set-up gave a scheduled entity, with the set-up's numbering, which the event keeps
// alive so that no other numbering can take its address; none (no numbering) otherwise.
struct ScheduledEntityHandle {
  std::shared_ptr<const EntityHandles> setUp;
  EntityHandle handle = 0;
};

// The number `setUp` gave the very entity `entity`, carried by its checkpoints; none when `setUp`
// is null or never numbered that entity.
ScheduledEntityHandle scheduledHandleOf(const std::shared_ptr<const EntityHandles>& setUp, const Entity* entity);

// Settles one occurrence (or aggregated bucket) of a holding, asset, debt, income or expense.
class CheckPointEvent final : public BaseEvent {
 public:
  CheckPointEvent(DateTime time, EntityPtr entity, Frequency frequency, int64_t millisecondTag, DateTime windowStart,
                  std::optional<DateTime> bucketEnd, ScheduledEntityHandle entityHandle = {});
  // Where the occurrence or bucket this event settles began.
  DateTime windowStart;
  std::optional<DateTime> bucketEnd;
  // The set-up's number of `entity`: the runs numbered from that set-up find its entry by it.
  ScheduledEntityHandle entityHandle;
  // The event pays flows of one time merged into one entity, whose id is made for the event: no
  // entry has that id, so it has no handle.
  bool mergesFlows = false;
  // The handle the set-up gave `entity`, when `handles` is that set-up's numbering; an
  // UnnumberedEntityError otherwise.
  EntityHandle entityHandleIn(const EntityHandles& handles) const {
    if (const std::optional<EntityHandle> known = setUpHandleIn(handles)) return *known;
    throwUnnumberedEntityId(entity->id);
  }
  // The handle the set-up gave `entity`, when `handles` is that set-up's numbering.
  std::optional<EntityHandle> findEntityHandleIn(const EntityHandles& handles) const {
    if (mergesFlows) return std::nullopt;
    return setUpHandleIn(handles);
  }
  // The end of the bucket, which is the firing time unless the flow aggregates.
  const DateTime& settledUntil() const { return bucketEnd ? *bucketEnd : time; }
  // Whether the event pays one of the plan's flows (an income, an expense, an asset with a loan or
  // an appreciation, or a debt with a monthly payment) rather than valuing a holding. Stored: the event loop asks every
  // checkpoint.
  bool settlesFlow() const { return settlesFlow_; }
  EventPtr createNextEvent(const DateTime& time) const override;

 private:
  bool settlesFlow_;

  // The event's number when `handles` is the numbering that gave it; an event of no numbering, or
  // of another, has none there.
  std::optional<EntityHandle> setUpHandleIn(const EntityHandles& handles) const {
    if (entityHandle.setUp.get() != &handles) return std::nullopt;
    return entityHandle.handle;
  }
};

// A restore pass (before automatic investments) or surplus pass (after them) of the cash band.
class CashPolicyEvent final : public BaseEvent {
 public:
  CashPolicyEvent(DateTime time, bool surplusPhase);
  bool surplusPhase;
  EventPtr createNextEvent(const DateTime& time) const override;
};

class AutoInvestmentEvent final : public BaseEvent {
 public:
  AutoInvestmentEvent(DateTime time, std::shared_ptr<const AutoInvestment> investment, Frequency frequency,
                      DateTime windowStart, std::optional<DateTime> bucketEnd);
  std::shared_ptr<const AutoInvestment> investment;
  DateTime windowStart;
  std::optional<DateTime> bucketEnd;
  const DateTime& settledUntil() const { return bucketEnd ? *bucketEnd : time; }
  EventPtr createNextEvent(const DateTime& time) const override;
};

class RothConversionEvent final : public BaseEvent {
 public:
  RothConversionEvent(DateTime time, std::vector<std::shared_ptr<const RothConversionStrategy>> strategies);
  std::vector<std::shared_ptr<const RothConversionStrategy>> strategies;
  int64_t year;
  EventPtr createNextEvent(const DateTime& time) const override;
};

// When the events that close `year` fire at `millisecondTag`: on December 31, or on the run's
// last day when the run, ending at `endTime`, ends earlier in that year.
DateTime yearClosingTime(int64_t year, int64_t millisecondTag, const DateTime& endTime);

// The tax, inflation and snapshot events that close each year of a run, a partial last year
// included (yearClosingTime).
class YearClosingEvent : public BaseEvent {
 public:
  std::optional<DateTime> calculateNextEventDate(const DateTime& endTime) const final;

 protected:
  YearClosingEvent(PlanEventKind eventKind, DateTime time, int64_t millisecondTag);
};

// The year's tax is settled.
class TaxEvent final : public YearClosingEvent {
 public:
  explicit TaxEvent(DateTime time);
  EventPtr createNextEvent(const DateTime& time) const override;
};

class InflationAdjustmentEvent final : public YearClosingEvent {
 public:
  explicit InflationAdjustmentEvent(DateTime time);
  EventPtr createNextEvent(const DateTime& time) const override;
};

// Last of the day: the year-end snapshot.
class SnapshotEvent final : public YearClosingEvent {
 public:
  explicit SnapshotEvent(DateTime time);
  EventPtr createNextEvent(const DateTime& time) const override;
};

// The events of a run in time order; events of one instant leave in the order they came.
class StableEventQueue {
 public:
  void add(EventPtr event);
  // The earliest event; the queue must not be empty.
  EventPtr removeFirst();
  const EventPtr& first() const;
  bool isEmpty() const { return heap_.empty(); }
  bool isNotEmpty() const { return !heap_.empty(); }

 private:
  struct QueuedEvent {
    EventPtr event;
    // The event's instant, kept beside it so that ordering reads no event.
    int64_t timeMicros;
    int64_t sequence;
  };
  // True when `a` leaves after `b`; an object rather than a function pointer, so that the heap
  // algorithms inline it.
  struct Later {
    bool operator()(const QueuedEvent& a, const QueuedEvent& b) const;
  };

  std::vector<QueuedEvent> heap_;
  int64_t nextSequence_ = 0;
};

}  // namespace kestrova::engine
