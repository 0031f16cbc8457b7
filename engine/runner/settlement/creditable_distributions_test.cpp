#include "engine/runner/settlement/creditable_distributions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace kestrova::engine {
namespace {

// A run mostly adds to its newest year, but a year it left can be added to again: the sums stay
// apart by year and by place, and an account or year without a draw reads 0.
TEST(CreditableDistributionsTest, SumsEachAccountsDrawsByYearAndPlace) {
  CreditableDistributions distributions;
  distributions.add(2030, 2, 100);
  distributions.add(2031, 0, 5);
  distributions.add(2030, 2, 50);
  distributions.add(2030, 0, 7);

  struct Case {
    int64_t year;
    size_t place;
    double distributed;
  };
  const Case cases[] = {
      {2030, 2, 150}, {2030, 0, 7}, {2030, 1, 0}, {2031, 0, 5}, {2031, 2, 0}, {2029, 0, 0}, {2030, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << " place " << c.place);
    EXPECT_EQ(distributions.distributed(c.year, c.place), c.distributed);
  }
  // In year order, a year's accounts as they first drew.
  ASSERT_EQ(distributions.sums().size(), 3u);
  EXPECT_EQ(distributions.sums()[0].year, 2030);
  EXPECT_EQ(distributions.sums()[0].accountPlace, 2u);
  EXPECT_EQ(distributions.sums()[1].year, 2030);
  EXPECT_EQ(distributions.sums()[1].accountPlace, 0u);
  EXPECT_EQ(distributions.sums()[2].year, 2031);
}

}  // namespace
}  // namespace kestrova::engine
