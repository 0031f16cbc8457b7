#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/runner/schedule/occurrence_window_memo.h"
#include "engine/runner/schedule/plan_events.h"

namespace kestrova::engine {

class CompactEventSchedule;
class Expense;

// The event that pays one merged group of a schedule, and the amounts it was made for.
struct MergedGroupEvent {
  size_t groupSize = 0;
  std::vector<double> amounts;
  EventPtr event;
  // The merged expense the event pays, restated in place for a run of other amounts while
  // nothing but this scratch holds it; none for a merged income.
  std::shared_ptr<Expense> expense;
};

// What replaying a schedule makes and the next run of the same schedule can use again: the
// events it restates batch by batch, the merged groups' events and the windows' occurrence
// counts. The caller owns it (a simulation worker keeps one for its runs) and lends it to one run
// at a time. Filled for one schedule: a run of another schedule clears it first.
struct ScheduleReplayScratch {
  // The schedule the rest was filled for.
  std::weak_ptr<const CompactEventSchedule> filledFor;
  // By the schedule's checkpoint source: the entity's restated event, and the batch (counted
  // from 1) of the current run that last took it.
  std::vector<std::shared_ptr<CheckPointEvent>> checkpoints;
  std::vector<size_t> takenInBatch;
  std::vector<EventPtr> batch;
  // By the group's place among the schedule's groups of two or more events, in the order a run
  // replays them.
  std::vector<MergedGroupEvent> mergedGroupEvents;
  std::vector<double> mergedExpenseAmounts;
  OccurrenceWindowMemo occurrenceWindows;

  // Readies the scratch for a run of `schedule`, whose checkpoint sources number `sourceCount`:
  // what it holds for another schedule is cleared, keeping its memory.
  void startRunOf(const std::shared_ptr<const CompactEventSchedule>& schedule, size_t sourceCount);
};

}  // namespace kestrova::engine
