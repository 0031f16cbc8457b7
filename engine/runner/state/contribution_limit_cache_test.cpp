/*
 * Checks that the cache keeps the first limit added for a key, tells apart keys that differ in
 * year, owner or plan kind, and starts empty on storage an earlier cache gave back.
 */
#include "engine/runner/state/contribution_limit_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::engine {
namespace {

using Type = RetirementContributionType;
// Owner numbers.
constexpr OwnerNumber ann = 0;
constexpr OwnerNumber bob = 1;
constexpr OwnerNumber carl = 2;

TEST(ContributionLimitCacheTest, AKeyKeepsItsFirstLimitAndEachPartOfTheKeyCounts) {
  // Added out of year order.
  ContributionLimitCache cache;
  // 2026 goes in first, so 2025 and then 2024 must be placed in front of it. find() walks back
  // from the end and stops at the first year below the one asked for, so with 2024 at the end it
  // would miss 2026.
  EXPECT_TRUE(cache.emplace({2026, ann, Type::traditional401k}, std::nullopt).second);
  EXPECT_TRUE(cache.emplace({2025, ann, Type::traditional401k}, 23'500.0).second);
  EXPECT_TRUE(cache.emplace({2024, bob, Type::traditional401k}, 22'000.0).second);
  const auto again = cache.emplace({2025, ann, Type::traditional401k}, 1.0);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first->second, 23'500.0);

  struct Case {
    int64_t year;
    OwnerNumber owner;
    Type type;
    // Kept apart from the limit: a null entry means the key was never resolved, an entry without a
    // limit that none applies.
    bool found;
    std::optional<double> limit;
  };
  const Case cases[] = {
      {2025, ann, Type::traditional401k, true, 23'500.0},
      {2026, ann, Type::traditional401k, true, std::nullopt},  // resolved: no limit applies
      {2024, bob, Type::traditional401k, true, 22'000.0},
      {2027, ann, Type::traditional401k, false, std::nullopt},
      {2025, bob, Type::traditional401k, false, std::nullopt},
      {2025, carl, Type::traditional401k, false, std::nullopt},
      {2025, ann, Type::traditionalIra, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " " + std::to_string(c.owner));
    const ContributionLimitCache::Entry* entry = cache.find(c.year, c.owner, c.type);
    ASSERT_EQ(entry != nullptr, c.found);
    if (entry != nullptr) {
      EXPECT_EQ(entry->second, c.limit);
    }
  }
  EXPECT_EQ(cache.size(), 3u);
}

TEST(ContributionLimitCacheTest, ARunAfterAnotherOnTheThreadStartsWithNoLimits) {
  // Holding whatever the thread kept, so that the later cache gets the earlier one's storage.
  const ContributionLimitCache holders[2];
  {
    ContributionLimitCache earlier;
    earlier.emplace({2025, ann, Type::traditional401k}, 23'500.0);
  }
  ContributionLimitCache later;
  EXPECT_EQ(later.size(), 0u);
  EXPECT_EQ(later.find(2025, ann, Type::traditional401k), nullptr);
  // A 23'500 left from the earlier cache would make this return false and drop the 1000.
  EXPECT_TRUE(later.emplace({2025, ann, Type::traditional401k}, 1000.0).second);
  EXPECT_EQ(later.begin()->second, 1000.0);
}

}  // namespace
}  // namespace kestrova::engine
