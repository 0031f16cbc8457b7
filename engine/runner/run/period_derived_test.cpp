/*
 * Checks both forms of keepPeriodDerived on bare RunStates, with no run loop: the flags set on the
 * state decide what lands in periodDerived. Passing `*dividend` picks the form that copies
 * whenever detail is kept, while passing the pointer picks the one that may keep the entity
 * itself. Both tests end by checking that the dividend handed in still has no start date.
 */
#include "engine/runner/run/period_derived.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/runner/loop/holding_test_support.h"

namespace kestrova::engine {
namespace {

using testing::holding;

TEST(PeriodDerivedTest, KeepsADatedCopyOnlyWhenTheRunKeepsDetail) {
  const DateTime from = DateTime::utc(2025, 3, 31);
  const DateTime to = DateTime::utc(2025, 6, 30);
  const EntityPtr dividend = holding(EntityType::dividend, "d", 4, Frequency::quarterly);

  // Relies on keepDetail being off in a fresh RunState.
  RunState lean;
  keepPeriodDerived(lean, *dividend, from, to);
  EXPECT_TRUE(lean.periodDerived.empty());

  RunState detailed;
  detailed.keepDetail = true;
  keepPeriodDerived(detailed, *dividend, from, to);
  // Ends the test on an empty list, where front() below would be undefined.
  ASSERT_EQ(detailed.periodDerived.size(), 1u);
  const Entity& kept = *detailed.periodDerived.front();
  EXPECT_EQ(kept.id, "d");
  EXPECT_DOUBLE_EQ(kept.value, 4);
  EXPECT_EQ(kept.startDate, from);
  EXPECT_EQ(kept.endDate, to);
  EXPECT_FALSE(dividend->startDate.has_value());
}

// A calculator's derived entity: a run keeping snapshots shows it dated, one keeping summaries
// only keeps the very entity, and a lean run nothing.
TEST(PeriodDerivedTest, AHandedOnEntityIsDatedOnlyForSnapshots) {
  const DateTime from = DateTime::utc(2025, 3, 31);
  const DateTime to = DateTime::utc(2025, 6, 30);
  const EntityPtr dividend = holding(EntityType::dividend, "d", 4, Frequency::quarterly);
  struct Case {
    bool keepDetail;
    bool keepEntityDetails;
    size_t kept;
    bool dated;
  };
  // The pair false, true is left out: keepDetail is tested first, so it would keep nothing either.
  for (const Case& c : {Case{false, false, 0, false}, Case{true, false, 1, false}, Case{true, true, 1, true}}) {
    RunState state;
    state.keepDetail = c.keepDetail;
    state.keepEntityDetails = c.keepEntityDetails;
    keepPeriodDerived(state, dividend, from, to);
    ASSERT_EQ(state.periodDerived.size(), c.kept);
    if (c.kept == 0) continue;
    const EntityPtr& kept = state.periodDerived.front();
    // Compares pointers, not contents: an undated entity is the very same object, a dated one a
    // clone.
    EXPECT_EQ(kept == dividend, !c.dated);
    EXPECT_EQ(kept->id, "d");
    EXPECT_DOUBLE_EQ(kept->value, 4);
    EXPECT_EQ(kept->startDate, c.dated ? std::optional(from) : std::nullopt);
    EXPECT_EQ(kept->endDate, c.dated ? std::optional(to) : std::nullopt);
  }
  EXPECT_FALSE(dividend->startDate.has_value());
}

}  // namespace
}  // namespace kestrova::engine
