/*
 * Records a state loss for 2026 and reads it back for 2027: the negative short-term part becomes
 * 0, and recording the same year again without a region removes the entry.
 */
#include "engine/runner/settled_tax_years.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(SettledTaxYearsTest, StateCarryforwardNeedsARegion) {
  SettledTaxYears settled({});
  settled.recordStateCapitalLossCarryforward(2026, "CA", {.longTerm = 300.0, .shortTerm = -10.0});
  const auto carried = settled.stateCapitalLossCarryforwardFor(2027);
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->regionCode, "CA");
  EXPECT_DOUBLE_EQ(carried->shortTerm, 0.0);
  settled.recordStateCapitalLossCarryforward(2026, std::nullopt, {});
  EXPECT_FALSE(settled.stateCapitalLossCarryforwardFor(2027));
}

}  // namespace
}  // namespace kestrova::engine
