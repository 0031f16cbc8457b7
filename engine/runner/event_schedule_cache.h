#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/runner/plan_events.h"

namespace kestrova::engine {

struct FinancialPlan;
struct CurrentFinancialState;
struct UserAccountContext;

using EventBatches = std::vector<std::vector<EventPtr>>;

// What a run's schedule depends on besides dates and precision: the plan, the start state and
// the household, hashed from their canonical forms. Assumptions are left out: they never move
// an event, and asking a generator for its value could draw from the random source.
uint64_t scheduleFingerprint(const FinancialPlan& plan, const CurrentFinancialState& state,
                             const UserAccountContext* household);

// Lets the runs of one simulation batch replay the first run's drained schedule. One cache per
// thread: workers share nothing, and a worker's runs are sequential.
class EventScheduleCache {
public:
  // Stores the schedule when sharing is on and nothing is stored yet.
  static void storeFor(EventBatches batches, uint64_t fingerprint, const DateTime& currentDate,
                       const DateTime& endDate, const PlanExecutionPrecision& precision, const DateTime& startDate);
  // The stored schedule when sharing is on and it was stored for the same plan and settings.
  static const EventBatches* lookupFor(uint64_t fingerprint, const DateTime& currentDate, const DateTime& endDate,
                                       const PlanExecutionPrecision& precision, const DateTime& startDate);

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
    EventBatches batches;
  };
  struct State {
    bool sharingEnabled = false;
    std::optional<CachedSchedule> cached;
  };
  static State& state();
};

}  // namespace kestrova::engine
