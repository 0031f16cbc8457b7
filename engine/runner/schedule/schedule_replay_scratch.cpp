#include "engine/runner/schedule/schedule_replay_scratch.h"

#include <algorithm>

namespace kestrova::engine {

void ScheduleReplayScratch::startRunOf(const std::shared_ptr<const CompactEventSchedule>& schedule,
                                       size_t sourceCount) {
  // By owner, not address: a schedule made where a dropped one lay is still another schedule.
  const bool sameSchedule =
      !filledFor.expired() && !filledFor.owner_before(schedule) && !schedule.owner_before(filledFor);
  if (!sameSchedule) {
    checkpoints.clear();
    mergedGroupEvents.clear();
    occurrenceWindows.clear();
    filledFor = schedule;
  }
  checkpoints.resize(sourceCount);
  takenInBatch.assign(sourceCount, 0);
  batch.clear();
}

}  // namespace kestrova::engine
