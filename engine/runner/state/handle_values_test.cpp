/*
 * Checks a handle-indexed value store at its edges: handles never set, gaps between set ones,
 * erasing, and reuse of an object whose contents were moved away.
 */
#include "engine/runner/state/handle_values.h"

#include <utility>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(HandleValuesTest, HandlesPastTheLastSlotHaveNoValue) {
  HandleValues<double> values;
  EXPECT_EQ(values.find(0), nullptr);
  values.set(3, 1.5);
  EXPECT_EQ(values.find(2), nullptr);
  EXPECT_EQ(values.find(4), nullptr);
  ASSERT_NE(values.find(3), nullptr);
  EXPECT_EQ(*values.find(3), 1.5);
  // Handle 6 has no value yet, so entry must create one starting at 0 for += 2 to give 2; handle
  // 5, passed over on the way, stays empty.
  values.entry(6) += 2;
  EXPECT_EQ(*values.find(6), 2);
  EXPECT_EQ(values.find(5), nullptr);
  EXPECT_EQ(values.count(), 2u);
  values.erase(9);
  values.erase(3);
  EXPECT_EQ(values.find(3), nullptr);
  EXPECT_EQ(values.count(), 1u);
}

TEST(HandleValuesTest, MovedFromValuesHoldNothingAndTakeValuesAgain) {
  for (const bool byAssignment : {false, true}) {
    HandleValues<double> source;
    source.set(4, 7);
    HandleValues<double> target;
    if (byAssignment) {
      target = std::move(source);
    } else {
      // Covers the move constructor; copying the result into target lets the checks below serve
      // both passes.
      HandleValues<double> moved(std::move(source));
      target = moved;
    }
    EXPECT_EQ(*target.find(4), 7) << byAssignment;
    // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from one is checked on purpose.
    EXPECT_EQ(source.find(4), nullptr) << byAssignment;
    EXPECT_EQ(source.count(), 0u) << byAssignment;
    source.set(1, 3);
    EXPECT_EQ(*source.find(1), 3) << byAssignment;
    EXPECT_EQ(source.find(4), nullptr) << byAssignment;
  }
}

}  // namespace
}  // namespace kestrova::engine
