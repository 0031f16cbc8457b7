/*
 * Indexing YearSlots finds a year's value or makes an empty one, latestYear reports the greatest
 * year held, and eraseBefore drops the years below its argument. The tests fill the slots out of
 * order, erase, and then look at what is left.
 */
#include "engine/base/year_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrova::engine {
namespace {

TEST(YearSlotsTest, HoldsEachYearOnceInYearOrder) {
  YearSlots<std::string> slots;
  EXPECT_EQ(slots.latestYear(), std::nullopt);
  slots[2030] = "2030";
  slots[2028] = "2028";
  slots[2031] = "2031";
  slots[2029] = "2029";
  EXPECT_EQ(slots.latestYear(), 2031) << "the latest, not the last asked";
  for (const int64_t year : {2028, 2029, 2030, 2031}) {
    EXPECT_EQ(slots[year], std::to_string(year)) << "found, not made again";
  }
  slots.eraseBefore(2030);
  EXPECT_EQ(slots[2030], "2030");
  EXPECT_EQ(slots[2031], "2031");
  EXPECT_EQ(slots.latestYear(), 2031);
  // The lookup itself puts 2029 back, so latestYear has to be checked before it.
  EXPECT_EQ(slots[2029], "") << "let go, then made empty";
}

TEST(YearSlotsTest, LetsGoOfExactlyTheEarlierYears) {
  const auto earlier = std::make_shared<int>(2027);
  const auto kept = std::make_shared<int>(2028);
  YearSlots<std::shared_ptr<const int>> slots;
  slots[2027] = earlier;
  slots[2028] = kept;
  slots.eraseBefore(2028);
  // Only the local pointer is left, so the slot's copy was really destroyed.
  EXPECT_EQ(earlier.use_count(), 1);
  EXPECT_EQ(slots[2028], kept);
  slots.eraseBefore(2029);
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(slots.latestYear(), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
