#include "engine/base/remembered_power.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST(RememberedPowTest, AnswersAsPowForEveryPairWhateverWasAskedBefore) {
  EXPECT_EQ(rememberedPow(0, 0), 1);
  EXPECT_EQ(rememberedPow(2, 10), 1024);
  EXPECT_EQ(rememberedPow(4, 0.5), 2);
  // Equal as numbers, not as bits: the sign of zero decides the sign of the infinity.
  EXPECT_EQ(rememberedPow(0.0, -1), std::numeric_limits<double>::infinity());
  EXPECT_EQ(rememberedPow(-0.0, -1), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(rememberedPow(std::nan(""), 0), 1);
  EXPECT_TRUE(std::isnan(rememberedPow(std::nan(""), 1)));

  // More pairs than it can remember, asked twice in opposite orders.
  std::vector<std::pair<double, double>> pairs;
  for (int rate = 0; rate < 40; ++rate) {
    for (int days = 80; days < 100; ++days) pairs.emplace_back(1 + rate / 1000.0, days / 365.0);
  }
  for (const auto& [base, exponent] : pairs)
    EXPECT_TRUE(sameBits(rememberedPow(base, exponent), std::pow(base, exponent)));
  for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
    EXPECT_TRUE(sameBits(rememberedPow(pair->first, pair->second), std::pow(pair->first, pair->second)));
  }
}

}  // namespace
}  // namespace kestrova::engine
