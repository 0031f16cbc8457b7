/*
 * Stores a schedule's event batches as small records and turns them back into events batch by
 * batch. Ordinary checkpoints become plain numbers plus a place in a shared list of entities,
 * while events that do not fit that form are kept whole. A schedule is filled through appendBatch
 * and closed with finish; a replay then reads it through batch. The replay reuses event objects
 * held in the scratch, but only when nobody else still holds them.
 */
#include "engine/runner/schedule/compact_event_schedule.h"

#include <limits>

namespace kestrova::engine {

namespace {

uint8_t flagIf(bool condition, uint8_t flag) {
  return condition ? flag : uint8_t{0};
}

DateTime dateTimeOf(int64_t micros, bool isUtc) {
  return DateTime::fromMicrosecondsSinceEpoch(micros, isUtc);
}

}  // namespace

// Each event adds exactly one record, so batch order survives whichever way it is stored. Ends are
// running totals: batches of 3 and 2 events give 3 and 5, and the second batch is records 3 and 4.
void CompactEventSchedule::appendBatch(const std::vector<EventPtr>& batch, std::span<const uint32_t> groupEnds) {
  for (const EventPtr& event : batch) {
    if (!appendCheckpoint(*event)) appendKept(event);
  }
  batchEnds_.push_back(static_cast<uint32_t>(records_.size()));
  groupEnds_.insert(groupEnds_.end(), groupEnds.begin(), groupEnds.end());
  batchGroupEnds_.push_back(static_cast<uint32_t>(groupEnds_.size()));
}

std::span<const uint32_t> CompactEventSchedule::groupEnds(size_t index) const {
  const size_t first = index == 0 ? 0 : batchGroupEnds_[index - 1];
  // If two batches came with group ends {2, 3} and {2}, groupEnds_ is {2, 3, 2} and
  // batchGroupEnds_ is {2, 3}, so index 1 yields one element from offset 2.
  return std::span<const uint32_t>(groupEnds_).subspan(first, batchGroupEnds_[index] - first);
}

bool CompactEventSchedule::appendCheckpoint(const BaseEvent& event) {
  if (event.kind() != PlanEventKind::checkPoint || event.entity == nullptr) return false;
  const auto& checkpoint = static_cast<const CheckPointEvent&>(event);
  // A record has no place for mergesFlows, and its tag has 16 bits: a tag of 40000 would change in
  // the cast, so such an event is kept whole.
  if (checkpoint.mergesFlows || event.millisecondTag < std::numeric_limits<int16_t>::min() ||
      event.millisecondTag > std::numeric_limits<int16_t>::max()) {
    return false;
  }
  // Entities are matched by address, not by id, and the place is the index that the push_back
  // below fills.
  const auto [found, added] = sourcePlaces_.try_emplace(event.entity.get(), static_cast<uint32_t>(sources_.size()));
  if (added) sources_.push_back({.entity = event.entity, .entityHandle = checkpoint.entityHandle});
  const CheckpointSource& source = sources_[found->second];
  // One entity is numbered once by one set-up; an event that says otherwise is kept as it is.
  if (source.entityHandle.setUp != checkpoint.entityHandle.setUp ||
      source.entityHandle.handle != checkpoint.entityHandle.handle) {
    return false;
  }
  const std::optional<DateTime>& bucketEnd = checkpoint.bucketEnd;
  // The microseconds do not say whether a time is UTC, hence a flag for each time. A missing
  // bucket end is stored as 0, and only hasBucketEnd tells it from an end at the epoch.
  records_.push_back({
      .timeMicros = event.time.microsecondsSinceEpoch(),
      .windowStartMicros = checkpoint.windowStart.microsecondsSinceEpoch(),
      .bucketEndMicros = bucketEnd ? bucketEnd->microsecondsSinceEpoch() : 0,
      .place = found->second,
      .millisecondTag = static_cast<int16_t>(event.millisecondTag),
      .frequency = static_cast<uint8_t>(event.frequency),
      .flags = static_cast<uint8_t>(isCheckpoint | flagIf(event.time.isUtc(), timeIsUtc) |
                                    flagIf(checkpoint.windowStart.isUtc(), windowStartIsUtc) |
                                    flagIf(bucketEnd.has_value(), hasBucketEnd) |
                                    flagIf(bucketEnd && bucketEnd->isUtc(), bucketEndIsUtc)),
  });
  return true;
}

void CompactEventSchedule::appendKept(const EventPtr& event) {
  // For a kept event, place indexes keptEvents_ and not sources_; it must be read before the
  // push_back that fills it.
  records_.push_back({.place = static_cast<uint32_t>(keptEvents_.size())});
  keptEvents_.push_back(event);
}

void CompactEventSchedule::finish() {
  // The map serves only appending, so it is dropped here. A batch appended later would list
  // entities already seen a second time in sources_.
  sourcePlaces_ = {};
  batchEnds_.shrink_to_fit();
  groupEnds_.shrink_to_fit();
  batchGroupEnds_.shrink_to_fit();
  sources_.shrink_to_fit();
  keptEvents_.shrink_to_fit();
}

CompactScheduleReplay::CompactScheduleReplay(const std::shared_ptr<const CompactEventSchedule>& schedule,
                                             ScheduleReplayScratch& scratch)
    : schedule_(schedule.get()), scratch_(&scratch) {
  // The replay holds plain pointers, so the schedule and the scratch must both outlive it. The
  // source count covers every place by which checkpointOf indexes the scratch.
  scratch.startRunOf(schedule, schedule->sources_.size());
}

const std::vector<EventPtr>& CompactScheduleReplay::batch(size_t index) {
  const CompactEventSchedule& schedule = *schedule_;
  const size_t first = index == 0 ? 0 : schedule.batchEnds_[index - 1];
  const size_t end = schedule.batchEnds_[index];
  std::vector<EventPtr>& events = scratch_->batch;
  // Clearing ends the reader's use of the previous batch, since the same vector is returned each
  // time. It also lets go of that batch's events, without which checkpointOf would find them
  // shared and could not reuse them.
  events.clear();
  for (size_t position = first; position < end; ++position) {
    const CompactEventSchedule::Record& record = schedule.records_[position];
    if ((record.flags & CompactEventSchedule::isCheckpoint) != 0) {
      // Numbers start at 1, so 0 is never the number of a batch.
      events.push_back(checkpointOf(record, index + 1));
    } else {
      events.push_back(schedule.keptEvents_[record.place]);
    }
  }
  return events;
}

EventPtr CompactScheduleReplay::checkpointOf(const CompactEventSchedule::Record& record, size_t batchNumber) {
  using Schedule = CompactEventSchedule;
  const DateTime time = dateTimeOf(record.timeMicros, (record.flags & Schedule::timeIsUtc) != 0);
  const DateTime windowStart = dateTimeOf(record.windowStartMicros, (record.flags & Schedule::windowStartIsUtc) != 0);
  const std::optional<DateTime> bucketEnd =
      (record.flags & Schedule::hasBucketEnd) != 0
          ? std::optional<DateTime>(dateTimeOf(record.bucketEndMicros, (record.flags & Schedule::bucketEndIsUtc) != 0))
          : std::nullopt;
  const auto frequency = static_cast<Frequency>(record.frequency);
  const Schedule::CheckpointSource& source = schedule_->sources_[record.place];
  std::shared_ptr<CheckPointEvent>& kept = scratch_->checkpoints[record.place];
  size_t& takenInBatch = scratch_->takenInBatch[record.place];
  // A second checkpoint of the entity in one batch gets an event of its own.
  if (takenInBatch == batchNumber) {
    return std::make_shared<const CheckPointEvent>(time, source.entity, frequency, record.millisecondTag, windowStart,
                                                   bucketEnd, source.entityHandle);
  }
  takenInBatch = batchNumber;
  // Restated only while nothing but the scratch holds it; else a fresh one takes its place.
  if (kept == nullptr || kept.use_count() != 1) {
    kept = std::make_shared<CheckPointEvent>(time, source.entity, frequency, record.millisecondTag, windowStart,
                                             bucketEnd, source.entityHandle);
    return kept;
  }
  // The entity and its handle need no restating, since within a schedule a slot serves just one
  // source.
  kept->time = time;
  kept->frequency = frequency;
  kept->millisecondTag = record.millisecondTag;
  kept->windowStart = windowStart;
  kept->bucketEnd = bucketEnd;
  return kept;
}

}  // namespace kestrova::engine
