/*
 * Pins down how a table of counts by age answers lookups, whether built from a dense list whose
 * index is the age or from pairs of age and count. find() gives a null pointer for an age without
 * an entry, so the tests assert the pointer before reading through it.
 */
#include "engine/tax/tax_age_counts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(TaxAgeCountsTest, ACountPerAgeCoversEveryAgeUpToTheLast) {
  // Two members aged 1 and 2: both are at least 0 and 1, one is at least 2.
  const TaxAgeCounts counts(std::vector<double>{2, 2, 1});
  EXPECT_EQ(counts.size(), 3u);
  ASSERT_NE(counts.find(0), nullptr);
  EXPECT_EQ(*counts.find(0), 2.0);
  ASSERT_NE(counts.find(2), nullptr);
  EXPECT_EQ(*counts.find(2), 1.0);
  EXPECT_EQ(counts.find(3), nullptr) << "past the last age";
  EXPECT_EQ(counts.find(-1), nullptr);
  EXPECT_TRUE(TaxAgeCounts(std::vector<double>{}).empty());
}

TEST(TaxAgeCountsTest, ListedCountsHoldOnlyTheirAges) {
  // Three pairs, unsorted and with 65 twice, leave two entries.
  const TaxAgeCounts counts{{65, 1.0}, {0, 2.0}, {65, 3.0}};
  EXPECT_EQ(counts.size(), 2u) << "a repeated age is one entry";
  EXPECT_EQ(counts.find(30), nullptr) << "an age between listed ones has no entry";
  EXPECT_EQ(counts.find(66), nullptr);
  ASSERT_NE(counts.find(65), nullptr);
  EXPECT_EQ(*counts.find(65), 3.0) << "the later entry wins";
  ASSERT_NE(counts.find(0), nullptr);
  EXPECT_EQ(*counts.find(0), 2.0);
  EXPECT_TRUE(TaxAgeCounts{}.empty());
}

TEST(TaxAgeCountsTest, ANegativeAgeIsRefused) {
  // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
  EXPECT_THROW((TaxAgeCounts{{-1, 1.0}}), ArgumentError);
}

}  // namespace
}  // namespace kestrova::engine
