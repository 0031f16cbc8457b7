#include "engine/base/global_random.h"

#include <random>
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

// Seeded runs follow each other on a worker: the source a run resets must not replay the last
// seed, and a thread that never set one must not start from a fixed default.
TEST(GlobalRandomTest, UnseededSourcesComeFromEntropy) {
  auto& global = GlobalRandom::instance();
  global.setSeed(42);
  global.random().nextDouble();
  global.reset();
  RandomSource seeded(42);
  const double first = seeded.nextDouble();
  const double second = seeded.nextDouble();
  const double afterReset = global.random().nextDouble();
  EXPECT_NE(afterReset, first);
  EXPECT_NE(afterReset, second);

  double fresh[2] = {};
  for (double& draw : fresh) {
    std::thread worker([&draw] { draw = GlobalRandom::instance().random().nextDouble(); });
    worker.join();
  }
  EXPECT_NE(fresh[0], fresh[1]);
  EXPECT_NE(fresh[0], RandomSource(std::mt19937_64::default_seed).nextDouble());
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
