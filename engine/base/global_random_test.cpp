#include "engine/base/global_random.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

std::vector<double> draws(int64_t seed) {
  auto& global = GlobalRandom::instance();
  global.setSeed(seed);
  std::vector<double> values;
  for (int i = 0; i < 8; ++i) values.push_back(global.random().nextDouble());
  global.reset();
  return values;
}

TEST(GlobalRandomTest, SameSeedSameSequenceOnEveryThread) {
  const auto here = draws(42);
  EXPECT_EQ(draws(42), here);
  EXPECT_NE(draws(43), here);

  std::vector<double> there;
  std::thread worker([&] { there = draws(42); });
  worker.join();
  EXPECT_EQ(there, here);

  // Pinned so that a change of engine or conversion is noticed: seeded runs must be
  // reproducible across machines and versions.
  RandomSource source(42);
  EXPECT_EQ(source.nextDouble(), here[0]);
  EXPECT_EQ(here[0], 0.75515553295453897);
}

TEST(GlobalRandomTest, EachThreadHasItsOwnSource) {
  GlobalRandom::instance().setSeed(7);
  const double first = GlobalRandom::instance().random().nextDouble();
  std::thread worker([] {
    GlobalRandom::instance().setSeed(7);
    GlobalRandom::instance().random().nextDouble();
    GlobalRandom::instance().random().nextDouble();
  });
  worker.join();
  GlobalRandom::instance().setSeed(7);
  EXPECT_EQ(GlobalRandom::instance().random().nextDouble(), first);
  GlobalRandom::instance().reset();
}

TEST(GlobalRandomTest, DrawsStayInRange) {
  RandomSource source(1);
  for (int i = 0; i < 1000; ++i) {
    const double d = source.nextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    const int64_t n = source.nextInt(7);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 7);
  }
  EXPECT_THROW(source.nextInt(0), ArgumentError);
}

}  // namespace
}  // namespace kestrova::engine
