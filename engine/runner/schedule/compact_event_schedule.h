#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/schedule/schedule_replay_scratch.h"

namespace kestrova::engine {

// A drained schedule, in time order and in its batches of same-time events, kept in a few numbers
// per event for the runs that replay it. A checkpoint, nearly every event of a plan with many
// flows, is kept as its times, frequency and tag and the place of its entity among the schedule's
// entities (32 bytes); any other event is kept as it is. Each batch keeps where its runs of
// neighbours that a batch run merges end. Immutable once drained: the runs that replay it read it
// each through a CompactScheduleReplay of their own.
class CompactEventSchedule {
 public:
  // Appends the events of the next instant, and where its groups of neighbours end (empty for a
  // batch of fewer than two events).
  void appendBatch(const std::vector<EventPtr>& batch, std::span<const uint32_t> groupEnds = {});
  // Forgets what only appending needs and gives back the room it left spare.
  void finish();

  size_t batchCount() const { return batchEnds_.size(); }
  size_t eventCount() const { return records_.size(); }
  size_t checkpointSourceCount() const { return sources_.size(); }
  // Where the groups of batch `index` end, in order.
  std::span<const uint32_t> groupEnds(size_t index) const;

 private:
  friend class CompactScheduleReplay;

  // What every checkpoint of one entity shares.
  struct CheckpointSource {
    EntityPtr entity;
    ScheduledEntityHandle entityHandle;
  };
  struct Record {
    int64_t timeMicros = 0;
    int64_t windowStartMicros = 0;
    int64_t bucketEndMicros = 0;
    // The place in sources_ of a checkpoint's entity, or in keptEvents_ of any other event.
    uint32_t place = 0;
    int16_t millisecondTag = 0;
    uint8_t frequency = 0;
    uint8_t flags = 0;
  };
  static constexpr uint8_t isCheckpoint = 1;
  static constexpr uint8_t timeIsUtc = 2;
  static constexpr uint8_t windowStartIsUtc = 4;
  static constexpr uint8_t hasBucketEnd = 8;
  static constexpr uint8_t bucketEndIsUtc = 16;

  // The record of a checkpoint that fits one; false for any other event.
  bool appendCheckpoint(const BaseEvent& event);
  void appendKept(const EventPtr& event);

  // In blocks, so that a long schedule grows without copying itself.
  std::deque<Record> records_;
  // Where each batch's records end.
  std::vector<uint32_t> batchEnds_;
  // The batches' group ends one after another, and where each batch's end.
  std::vector<uint32_t> groupEnds_;
  std::vector<uint32_t> batchGroupEnds_;
  std::vector<CheckpointSource> sources_;
  std::vector<EventPtr> keptEvents_;
  std::unordered_map<const Entity*, uint32_t> sourcePlaces_;
};

// The events of a compact schedule, batch by batch, for one run. The checkpoints of one entity
// are one event that the replay restates for each batch: a run reads an event only while it
// handles the batch. The events live in the scratch, so that the next run of the schedule
// restates them too.
class CompactScheduleReplay {
 public:
  CompactScheduleReplay(const std::shared_ptr<const CompactEventSchedule>& schedule, ScheduleReplayScratch& scratch);

  size_t batchCount() const { return schedule_->batchCount(); }
  // The events of batch `index`, valid until the next call.
  const std::vector<EventPtr>& batch(size_t index);

 private:
  EventPtr checkpointOf(const CompactEventSchedule::Record& record, size_t batchIndex);

  const CompactEventSchedule* schedule_;
  ScheduleReplayScratch* scratch_;
};

}  // namespace kestrova::engine
