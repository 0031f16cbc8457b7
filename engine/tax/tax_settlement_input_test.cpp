/*
 * Checks that equality and hashing of settlement inputs agree, as a hash set needs in order to
 * find a trial again.
 */
#include "engine/tax/tax_settlement_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace kestrova::engine {
namespace {

TEST(TaxSettlementInputTest, EqualInputsFindEachOtherInAHashSet) {
  const std::hash<TaxSettlementInput> hash;
  const TaxSettlementInput positive{1000, 0, 0, 0, 250};
  // 0.0 and -0.0 compare equal but differ in their sign bit, so hashing the raw bytes would
  // separate these two inputs.
  const TaxSettlementInput negativeZeros{1000, -0.0, -0.0, -0.0, 250};
  EXPECT_EQ(positive, negativeZeros);
  EXPECT_EQ(hash(positive), hash(negativeZeros));

  std::unordered_set<TaxSettlementInput> evaluated{positive};
  EXPECT_TRUE(evaluated.contains(negativeZeros));
  // The same numbers in other fields are another trial.
  EXPECT_FALSE(evaluated.contains({250, 0, 0, 0, 1000}));
  EXPECT_FALSE(evaluated.contains({1000, 0, 0, 250, 0}));
}

TEST(TaxSettlementInputTest, NanIsNeverEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TaxSettlementInput input{0, nan, 0, 0, 0};
  EXPECT_FALSE(input == input);
  std::unordered_set<TaxSettlementInput> evaluated{input};
  // The lookup confirms a match with ==, so a trial containing NaN is never found again, even by
  // itself.
  EXPECT_FALSE(evaluated.contains(input));
}

}  // namespace
}  // namespace kestrova::engine
