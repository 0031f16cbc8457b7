/*
 * Tests the cache through its static interface: when it stores and finds a schedule, which part of
 * the key makes it miss, and when merge groups come with it. A final test covers the fingerprint
 * by itself. The cache outlives a single test on its thread, so the fixture clears it after each
 * one.
 */
#include "engine/runner/event_schedule_cache.h"

#include <gtest/gtest.h>

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {
namespace {

// These three instants are the dates of the key used throughout; the tests for a miss change one
// of them at a time.
const DateTime start = DateTime::utc(2026, 1, 1);
const DateTime end = DateTime::utc(2056, 12, 31);
const DateTime today = DateTime::utc(2026, 3, 15);

CompactEventSchedule oneBatch() {
  CompactEventSchedule schedule;
  schedule.appendBatch({std::make_shared<const TaxEvent>(DateTime::utc(2026, 12, 31, 23, 59, 59, 888))});
  return schedule;
}

class EventScheduleCacheTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a stored schedule cannot reach the next test.
  void TearDown() override { EventScheduleCache::endSharing(); }
};

TEST_F(EventScheduleCacheTest, StoresAndReplaysOnlyWhileSharing) {
  const auto precision = PlanExecutionPrecision::interval(3);
  CompactEventSchedule unshared = oneBatch();
  // Sharing has not begun, so nothing is stored and the schedule must not be moved from.
  EXPECT_EQ(EventScheduleCache::storeFor(unshared, 1, today, end, precision, start), nullptr);
  EXPECT_EQ(unshared.batchCount(), 1U);  // left to its run
  EXPECT_EQ(EventScheduleCache::lookupFor(1, today, end, precision, start), nullptr);

  EventScheduleCache::beginSharing();
  CompactEventSchedule first = oneBatch();
  const CompactEventSchedule* stored = EventScheduleCache::storeFor(first, 1, today, end, precision, start);
  ASSERT_NE(stored, nullptr);
  // Its key equals the first one's, yet it is refused: a filled slot is not replaced, whatever the
  // key.
  CompactEventSchedule second;
  EXPECT_EQ(EventScheduleCache::storeFor(second, 1, today, end, precision, start), nullptr);  // the first one stays
  // The end is passed in local time; it is the same instant, so the lookup must still hit.
  const auto* found = EventScheduleCache::lookupFor(1, today, end.toLocal(), precision, start);
  EXPECT_EQ(found, stored);
  EXPECT_EQ(found->batchCount(), 1U);

  EventScheduleCache::endSharing();
  EventScheduleCache::beginSharing();
  // The key is the one stored before, so a hit here would mean that the restart kept the old
  // entry.
  EXPECT_EQ(EventScheduleCache::lookupFor(1, today, end, precision, start), nullptr);
}

TEST_F(EventScheduleCacheTest, MergeGroupsComeOnlyWithTheStoredSchedule) {
  const auto precision = PlanExecutionPrecision::interval(3);
  EventScheduleCache::beginSharing();
  EXPECT_EQ(EventScheduleCache::sameTimeGroupsFor(nullptr), nullptr);
  const SameTimeGroups groups{{1, 3}, {}};
  // A copy is handed over because storeFor moves from it; `groups` stays whole for the comparison
  // below.
  std::optional<SameTimeGroups> given = groups;
  CompactEventSchedule schedule = oneBatch();
  EventScheduleCache::storeFor(schedule, 1, today, end, precision, start, &given);
  const CompactEventSchedule* stored = EventScheduleCache::lookupFor(1, today, end, precision, start);
  ASSERT_NE(stored, nullptr);
  const SameTimeGroups* found = EventScheduleCache::sameTimeGroupsFor(stored);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, groups);
  // A run's own copy of the schedule has no stored groups.
  const CompactEventSchedule copy = *stored;
  EXPECT_EQ(EventScheduleCache::sameTimeGroupsFor(&copy), nullptr);

  EventScheduleCache::endSharing();
  EventScheduleCache::beginSharing();
  CompactEventSchedule withoutGroups = oneBatch();
  // With no groups argument the schedule is stored without any, so the lookup hits but the groups
  // are null.
  EventScheduleCache::storeFor(withoutGroups, 1, today, end, precision, start);
  EXPECT_EQ(EventScheduleCache::sameTimeGroupsFor(EventScheduleCache::lookupFor(1, today, end, precision, start)),
            nullptr);
}

TEST_F(EventScheduleCacheTest, AnyDifferenceInTheKeyMisses) {
  EventScheduleCache::beginSharing();
  const auto precision = PlanExecutionPrecision::interval(3);
  CompactEventSchedule schedule = oneBatch();
  EventScheduleCache::storeFor(schedule, 1, today, end, precision, start);
  // Each lookup from here on changes one part of the stored key: fingerprint, start, end, current
  // date, then the precision twice.
  EXPECT_EQ(EventScheduleCache::lookupFor(2, today, end, precision, start), nullptr);
  EXPECT_EQ(EventScheduleCache::lookupFor(1, today, end, precision, DateTime::utc(2026, 1, 2)), nullptr);
  EXPECT_EQ(EventScheduleCache::lookupFor(1, today, DateTime::utc(2057, 12, 31), precision, start), nullptr);
  EXPECT_EQ(EventScheduleCache::lookupFor(1, DateTime::utc(2026, 3, 16), end, precision, start), nullptr);
  EXPECT_EQ(EventScheduleCache::lookupFor(1, today, end, PlanExecutionPrecision::interval(6), start), nullptr);
  EXPECT_EQ(EventScheduleCache::lookupFor(1, today, end, PlanExecutionPrecision::real(), start), nullptr);
}

TEST_F(EventScheduleCacheTest, FingerprintFollowsPlanStateAndHouseholdButNotAssumptions) {
  const auto plan = FinancialPlan::empty("p", "Plan", start, end);
  const auto state = CurrentFinancialState::empty(today);
  const UserAccountContext household{.users = {{.id = "u", .birthYear = 1970}}};
  const uint64_t base = scheduleFingerprint(plan, state, &household);
  // Only the generators differ from the base plan, and the fingerprint drops them before hashing.
  EXPECT_EQ(scheduleFingerprint(plan.copyWith({.assumptionGenerators = defaultAssumptionGenerators(start)}), state,
                                &household),
            base);
  EXPECT_NE(scheduleFingerprint(plan.copyWith({.name = "Other"}), state, &household), base);
  // A missing household is hashed as the text "null", which differs from a household's own form.
  EXPECT_NE(scheduleFingerprint(plan, state, nullptr), base);
  auto richer = state;
  // One more cash account in a copy of the state is enough to change the hash.
  richer.cashAccounts.push_back(std::make_shared<const SavingAccount>("c", "Cash", 5));
  EXPECT_NE(scheduleFingerprint(plan, richer, &household), base);
}

}  // namespace
}  // namespace kestrova::engine
