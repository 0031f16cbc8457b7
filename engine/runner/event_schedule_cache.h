#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/runner/compact_event_schedule.h"
#include "engine/runner/plan_events.h"

namespace kestrova::engine {

class Expense;
struct FinancialPlan;
struct CurrentFinancialState;
struct UserAccountContext;

// For each batch of a schedule, where its runs of neighbours that a batch run merges end, in
// order; empty for a batch of fewer than two events.
using SameTimeGroups = std::vector<std::vector<uint32_t>>;

// The event that pays one merged group of a stored schedule, and the amounts it was made for.
struct MergedGroupEvent {
  size_t groupSize = 0;
  std::vector<double> amounts;
  EventPtr event;
  // The merged expense the event pays, restated in place for a run of other amounts while
  // nothing but the stored schedule holds it; none for a merged income.
  std::shared_ptr<Expense> expense;
};
// By the group's place among the stored schedule's groups of two or more events, in the order a
// run replays them: every replay meets the same groups in the same order.
using MergedGroupEvents = std::vector<MergedGroupEvent>;

// What a run's schedule depends on besides dates and precision: the plan, the start state and
// the household, hashed from their canonical forms. Assumptions are left out: they never move
// an event, and asking a generator for its value could draw from the random source.
uint64_t scheduleFingerprint(const FinancialPlan& plan, const CurrentFinancialState& state,
                             const UserAccountContext* household);

// Lets the runs of one simulation batch replay the first run's drained schedule. One cache per
// thread: workers share nothing, and a worker's runs are sequential.
class EventScheduleCache {
 public:
  // Stores the schedule, with its batches' merge groups when given, when sharing is on and
  // nothing is stored yet: it is moved from `schedule` and `groups`, and the stored one is
  // returned. Else both are left as they are and the answer is null.
  static const CompactEventSchedule* storeFor(CompactEventSchedule& schedule, uint64_t fingerprint,
                                              const DateTime& currentDate, const DateTime& endDate,
                                              const PlanExecutionPrecision& precision, const DateTime& startDate,
                                              std::optional<SameTimeGroups>* groups = nullptr);
  // The stored schedule when sharing is on and it was stored for the same plan and settings.
  static const CompactEventSchedule* lookupFor(uint64_t fingerprint, const DateTime& currentDate,
                                               const DateTime& endDate, const PlanExecutionPrecision& precision,
                                               const DateTime& startDate);
  // The merge groups stored with `batches` when they are the stored schedule; else none.
  static const SameTimeGroups* sameTimeGroupsFor(const CompactEventSchedule* batches);
  // The merged events the runs replaying `batches` keep for one another when they are the
  // stored schedule; else none.
  static MergedGroupEvents* mergedGroupEventsFor(const CompactEventSchedule* batches);

  static bool sharingEnabled();
  // Switched on, empty, before a batch of runs of one plan; off and empty after it, also when
  // it fails.
  static void beginSharing();
  static void endSharing();

 private:
  struct CachedSchedule {
    uint64_t fingerprint;
    int64_t startMicros;
    int64_t endMicros;
    int64_t currentMicros;
    PlanExecutionPrecision precision;
    CompactEventSchedule batches;
    std::optional<SameTimeGroups> groups;
    MergedGroupEvents mergedGroupEvents;
  };
  struct State {
    bool sharingEnabled = false;
    std::optional<CachedSchedule> cached;
  };
  static State& state();
};

}  // namespace kestrova::engine
