/*
 * Checks that a schedule stored compactly comes back through a replay as the events that were
 * drained. Both tests build events by hand, append them batch by batch to a shared schedule and
 * read them through a replay that has a scratch of its own. A replay restates one event per
 * entity, so the events are compared while their batch is the current one. The second test reads a
 * schedule on which finish() was not called.
 */
#include "engine/runner/schedule/compact_event_schedule.h"

#include <gtest/gtest.h>

#include "engine/runner/schedule/recurrence.h"
#include "engine/state/expense.h"

namespace kestrova::engine {
namespace {

// Two calls with the same id give two distinct entities, which matters because checkpoints are
// compared by entity pointer.
EntityPtr expense(const std::string& id) {
  return std::make_shared<const Expense>(ExpenseParams{.flow = {.id = id, .name = id, .annualAmount = 1200}});
}

// Every field a run reads of a checkpoint, side by side.
void expectSameCheckpoint(const BaseEvent& replayed, const BaseEvent& original) {
  // A failed assertion returns from this helper, so the casts below don't run on an event of
  // another kind; the caller's loop goes on.
  ASSERT_EQ(replayed.kind(), PlanEventKind::checkPoint);
  const auto& actual = static_cast<const CheckPointEvent&>(replayed);
  const auto& expected = static_cast<const CheckPointEvent&>(original);
  EXPECT_EQ(actual.time, expected.time);
  // The record keeps whether a time is UTC in a flag bit apart from its microseconds, so the mark
  // is checked apart from the instant.
  EXPECT_EQ(actual.time.isUtc(), expected.time.isUtc());
  EXPECT_EQ(actual.entity, expected.entity);  // the very entity
  EXPECT_EQ(actual.frequency, expected.frequency);
  EXPECT_EQ(actual.millisecondTag, expected.millisecondTag);
  EXPECT_EQ(actual.windowStart, expected.windowStart);
  EXPECT_EQ(actual.windowStart.isUtc(), expected.windowStart.isUtc());
  EXPECT_EQ(actual.bucketEnd, expected.bucketEnd);
  // Without a bucket end both sides are false, so an empty optional is not read.
  EXPECT_EQ(actual.bucketEnd.has_value() && actual.bucketEnd->isUtc(),
            expected.bucketEnd.has_value() && expected.bucketEnd->isUtc());
  EXPECT_EQ(actual.entityHandle.setUp, expected.entityHandle.setUp);
  EXPECT_EQ(actual.entityHandle.handle, expected.entityHandle.handle);
  EXPECT_EQ(actual.settlesFlow(), expected.settlesFlow());
  EXPECT_FALSE(actual.mergesFlows);
}

// A replay gives back each batch as it was drained, although it keeps one event per entity: the
// second batch restates the first batch's events, and an entity met twice in one batch still has
// two events.
TEST(CompactEventScheduleTest, ReplayGivesBackEveryBatchAsItWasDrained) {
  const EntityPtr rent = expense("rent");
  const EntityPtr food = expense("food");
  const DateTime january = endOfDayTagged(2026, 1, 31, 555);
  const DateTime february = endOfDayTagged(2026, 2, 28, 555);
  const DateTime localStart = DateTime::local(2026, 1, 10);
  const EventPtr tax = std::make_shared<const TaxEvent>(endOfDayTagged(2026, 12, 31, 888));
  // Food changes its frequency, tag, window start and bucket end from one event to the next, so a
  // field left over from an earlier restatement shows. Its tag 545 differs from the 555 in its
  // time, so the tag can't be taken from the time.
  const std::vector<std::vector<EventPtr>> drained = {
      {std::make_shared<const CheckPointEvent>(january, rent, Frequency::monthly, 555, DateTime::utc(2026, 1, 1),
                                               std::nullopt, ScheduledEntityHandle{.handle = 4}),
       std::make_shared<const CheckPointEvent>(january, food, Frequency::annual, 555, localStart, january)},
      {std::make_shared<const CheckPointEvent>(february, rent, Frequency::monthly, 555, january, std::nullopt,
                                               ScheduledEntityHandle{.handle = 4}),
       std::make_shared<const CheckPointEvent>(february, food, Frequency::annual, 545, january, february.toLocal()),
       std::make_shared<const CheckPointEvent>(february, food, Frequency::monthly, 555, february, std::nullopt), tax},
  };
  const auto schedule = std::make_shared<CompactEventSchedule>();
  for (const auto& batch : drained) schedule->appendBatch(batch);
  schedule->finish();
  ASSERT_EQ(schedule->batchCount(), 2U);
  EXPECT_EQ(schedule->eventCount(), 6U);

  ScheduleReplayScratch scratch;
  CompactScheduleReplay replay(schedule, scratch);
  for (size_t index = 0; index < drained.size(); ++index) {
    SCOPED_TRACE(index);
    // Copies the vector, since the batch the replay returns is valid until the next call.
    const std::vector<EventPtr> replayed = replay.batch(index);
    ASSERT_EQ(replayed.size(), drained[index].size());
    for (size_t position = 0; position < replayed.size(); ++position) {
      SCOPED_TRACE(position);
      if (drained[index][position] == tax) {
        EXPECT_EQ(replayed[position], tax);  // kept as it is
      } else {
        expectSameCheckpoint(*replayed[position], *drained[index][position]);
      }
    }
    if (index == 1) {
      // Both food checkpoints of February are alive at once, so one restated event can't serve for
      // the two.
      EXPECT_NE(replayed[1], replayed[2]);
    }
  }
}

TEST(CompactEventScheduleTest, ReplaysOfOneScheduleAreIndependent) {
  const EntityPtr rent = expense("rent");
  const auto schedule = std::make_shared<CompactEventSchedule>();
  for (int64_t month = 1; month <= 3; ++month) {
    const DateTime time = endOfDayTagged(2026, month, 28, 555);
    schedule->appendBatch(
        {std::make_shared<const CheckPointEvent>(time, rent, Frequency::monthly, 555, time, std::nullopt)});
  }
  ScheduleReplayScratch firstScratch;
  ScheduleReplayScratch secondScratch;
  CompactScheduleReplay first(schedule, firstScratch);
  CompactScheduleReplay second(schedule, secondScratch);
  // Held while the other replay restates rent for January. Had the two shared an event, this one
  // would now read January 28.
  const EventPtr march = first.batch(2).front();
  EXPECT_EQ(second.batch(0).front()->time, endOfDayTagged(2026, 1, 28, 555));
  EXPECT_EQ(march->time, endOfDayTagged(2026, 3, 28, 555));
}

}  // namespace
}  // namespace kestrova::engine
