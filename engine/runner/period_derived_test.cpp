/*
 * Checks that keepPeriodDerived stores a derived entity only in a state that keeps detail, and
 * that the dates go on the stored copy.
 */
#include "engine/runner/period_derived.h"

#include <gtest/gtest.h>

#include "engine/runner/holding_test_support.h"

namespace kestrova::engine {
namespace {

using testing::holding;

TEST(PeriodDerivedTest, KeepsADatedCopyOnlyWhenTheRunKeepsDetail) {
  const DateTime from = DateTime::utc(2025, 3, 31);
  const DateTime to = DateTime::utc(2025, 6, 30);
  const EntityPtr dividend = holding(EntityType::dividend, "d", 4, Frequency::quarterly);

  // Relies on keepDetail being off by default.
  RunState lean;
  keepPeriodDerived(lean, *dividend, from, to);
  EXPECT_TRUE(lean.periodDerived.empty());

  RunState detailed;
  detailed.keepDetail = true;
  keepPeriodDerived(detailed, *dividend, from, to);
  // Must stop the test on failure, since front() of an empty list is undefined.
  ASSERT_EQ(detailed.periodDerived.size(), 1u);
  const Entity& kept = *detailed.periodDerived.front();
  EXPECT_EQ(kept.id, "d");
  EXPECT_DOUBLE_EQ(kept.value, 4);
  EXPECT_EQ(kept.startDate, from);
  EXPECT_EQ(kept.endDate, to);
  // The original is shared, so it must stay undated.
  EXPECT_FALSE(dividend->startDate.has_value());
}

}  // namespace
}  // namespace kestrova::engine
