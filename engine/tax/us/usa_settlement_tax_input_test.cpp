/*
 * Checks the agreement between equality and hash that a hash set depends on. The hash reads the
 * raw bytes of the fields, in which 0.0 and -0.0 differ, so equal keys hash alike only if the
 * zeros are normalized first.
 */
#include "engine/tax/us/usa_settlement_tax_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace kestrova::engine {
namespace {

TEST(UsaSettlementTaxInputTest, EqualInputsFindEachOtherInAHashSet) {
  const std::hash<UsaSettlementTaxInput> hash;
  const UsaSettlementTaxInput positive{1000, 0, 0, 0, 250};
  const UsaSettlementTaxInput negativeZeros{1000, -0.0, -0.0, -0.0, 250};
  EXPECT_EQ(positive, negativeZeros);
  EXPECT_EQ(hash(positive), hash(negativeZeros));

  std::unordered_set<UsaSettlementTaxInput> evaluated{positive};
  EXPECT_TRUE(evaluated.contains(negativeZeros));
  // The same numbers in other fields are another trial.
  EXPECT_FALSE(evaluated.contains({250, 0, 0, 0, 1000}));
  // The total is still 1,250, but the gain is short-term instead of long-term.
  EXPECT_FALSE(evaluated.contains({1000, 0, 0, 250, 0}));
}

TEST(UsaSettlementTaxInputTest, NanIsNeverEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const UsaSettlementTaxInput input{0, nan, 0, 0, 0};
  EXPECT_FALSE(input == input);
  // A NaN key can be inserted, but a lookup misses it even when the hash matches, because the
  // comparison fails.
  std::unordered_set<UsaSettlementTaxInput> evaluated{input};
  EXPECT_FALSE(evaluated.contains(input));
}

}  // namespace
}  // namespace kestrova::engine
