#include "engine/base/string_keyed_memo.h"

#include <string>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

std::string keyOf(int number) {
  return "holding_with_a_long_id_" + std::to_string(number);
}

TEST(StringKeyedMemoTest, FindsEachKeyItAddedThroughItsGrowth) {
  StringKeyedMemo<int> memo;
  for (int number = 0; number < 1000; ++number) {
    const auto entry = memo.findOrAdd(keyOf(number));
    ASSERT_TRUE(entry.added) << number;
    entry.value = number;
  }
  EXPECT_EQ(memo.size(), 1000u);
  for (int number = 0; number < 1000; ++number) {
    const auto entry = memo.findOrAdd(keyOf(number));
    EXPECT_FALSE(entry.added) << number;
    EXPECT_EQ(entry.value, number);
  }
  // A key that only begins like another is another key.
  EXPECT_TRUE(memo.findOrAdd("holding_with_a_long_id_").added);
}

// Cleared, the memo holds none of its keys, and the keys come back as new whether or not they
// stood in it before, as often as it is cleared.
TEST(StringKeyedMemoTest, ForgetsEveryKeyAtOnce) {
  StringKeyedMemo<int> memo;
  for (int round = 0; round < 3; ++round) {
    for (int number = round; number < 40 + round; ++number) {
      EXPECT_TRUE(memo.findOrAdd(keyOf(number)).added) << round << " " << number;
    }
    EXPECT_EQ(memo.size(), 40u);
    memo.clear();
    EXPECT_EQ(memo.size(), 0u);
  }
  EXPECT_TRUE(memo.findOrAdd(keyOf(5)).added);
  EXPECT_FALSE(memo.findOrAdd(keyOf(5)).added);
}

}  // namespace
}  // namespace kestrova::engine
