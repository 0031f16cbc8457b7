/*
 * Keeps one drained event schedule per thread and hands it out again for the same inputs.
 * beginSharing opens an empty slot, storeFor fills it once, and lookupFor returns it when
 * fingerprint, dates and precision all match. The address both return also identifies the stored
 * schedule to the two methods that give its merge data. Ending or restarting sharing destroys the
 * entry, so no such pointer may be used afterwards.
 */
#include "engine/runner/event_schedule_cache.h"

#include <functional>
#include <string>

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

uint64_t scheduleFingerprint(const FinancialPlan& plan, const CurrentFinancialState& state,
                             const UserAccountContext* household) {
  std::string text = plan.copyWith({.assumptionGenerators = std::vector<AssumptionGeneratorPtr>{}}).toJson().dump();
  // The newline keeps the parts apart, so text cannot move from the end of one to the start of the
  // next and still hash alike.
  text += '\n';
  text += state.toJson().dump();
  text += '\n';
  text += household != nullptr ? household->toJson().dump() : "null";
  return std::hash<std::string>{}(text);
}

EventScheduleCache::State& EventScheduleCache::state() {
  // Built on a thread's first use, so no lock is needed, but sharing begun on one thread stays off
  // on the others.
  thread_local State perThread;
  return perThread;
}

bool EventScheduleCache::sharingEnabled() {
  return state().sharingEnabled;
}

void EventScheduleCache::beginSharing() {
  state() = State{.sharingEnabled = true};
}

void EventScheduleCache::endSharing() {
  state() = State{};
}

const CompactEventSchedule* EventScheduleCache::storeFor(CompactEventSchedule& schedule, uint64_t fingerprint,
                                                         const DateTime& currentDate, const DateTime& endDate,
                                                         const PlanExecutionPrecision& precision,
                                                         const DateTime& startDate,
                                                         std::optional<SameTimeGroups>* groups) {
  State& current = state();
  if (!current.sharingEnabled || current.cached) return nullptr;
  // The three instants go in as start, end, current, the member order of CachedSchedule and not
  // the parameter order; all are int64_t, so a swap would still compile.
  current.cached = CachedSchedule{fingerprint,
                                  startDate.microsecondsSinceEpoch(),
                                  endDate.microsecondsSinceEpoch(),
                                  currentDate.microsecondsSinceEpoch(),
                                  precision,
                                  std::move(schedule),
                                  groups != nullptr ? std::move(*groups) : std::nullopt,
                                  {}};
  return &current.cached->batches;
}

const CompactEventSchedule* EventScheduleCache::lookupFor(uint64_t fingerprint, const DateTime& currentDate,
                                                          const DateTime& endDate,
                                                          const PlanExecutionPrecision& precision,
                                                          const DateTime& startDate) {
  const State& current = state();
  if (!current.sharingEnabled || !current.cached) return nullptr;
  const CachedSchedule& cached = *current.cached;
  // Dates are compared as instants, so the same moment in another time zone still matches.
  const bool samePlan = cached.fingerprint == fingerprint && cached.startMicros == startDate.microsecondsSinceEpoch() &&
                        cached.endMicros == endDate.microsecondsSinceEpoch() &&
                        cached.currentMicros == currentDate.microsecondsSinceEpoch() && cached.precision == precision;
  return samePlan ? &cached.batches : nullptr;
}

const SameTimeGroups* EventScheduleCache::sameTimeGroupsFor(const CompactEventSchedule* batches) {
  const State& current = state();
  // The test is by address, not by content: an equal copy of the schedule gets null.
  if (batches == nullptr || !current.cached || batches != &current.cached->batches || !current.cached->groups) {
    return nullptr;
  }
  return &*current.cached->groups;
}

MergedGroupEvents* EventScheduleCache::mergedGroupEventsFor(const CompactEventSchedule* batches) {
  State& current = state();
  if (batches == nullptr || !current.cached || batches != &current.cached->batches) return nullptr;
  return &current.cached->mergedGroupEvents;
}

}  // namespace kestrova::engine
