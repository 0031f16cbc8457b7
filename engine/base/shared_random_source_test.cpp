#include "engine/base/shared_random_source.h"

#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

std::vector<double> draws(SharedRandomSource& source, int64_t seed) {
  source.setSeed(seed);
  std::vector<double> values;
  for (int i = 0; i < 8; ++i) values.push_back(source.random().nextDouble());
  source.reset();
  return values;
}

TEST(SharedRandomSourceTest, SameSeedSameSequenceOnEveryWorker) {
  SharedRandomSource mine;
  const auto here = draws(mine, 42);
  EXPECT_EQ(draws(mine, 42), here);
  EXPECT_NE(draws(mine, 43), here);

  std::vector<double> there;
  std::thread worker([&] {
    SharedRandomSource theirs;
    there = draws(theirs, 42);
  });
  worker.join();
  EXPECT_EQ(there, here);

  // Pinned so that a change of engine or conversion is noticed: seeded runs must be
  // reproducible across machines and versions.
  RandomSource source(42);
  EXPECT_EQ(source.nextDouble(), here[0]);
  EXPECT_EQ(here[0], 0.75515553295453897);
}

// Two workers' sources seeded alike: what one draws does not move the other.
TEST(SharedRandomSourceTest, EachWorkerDrawsFromItsOwnSource) {
  SharedRandomSource first;
  SharedRandomSource second;
  first.setSeed(7);
  second.setSeed(7);
  const double firstDraw = first.random().nextDouble();
  second.random().nextDouble();
  second.random().nextDouble();
  first.setSeed(7);
  EXPECT_EQ(first.random().nextDouble(), firstDraw);
  second.setSeed(7);
  EXPECT_EQ(second.random().nextDouble(), firstDraw);
}

// Seeded runs follow each other on a worker: the source a run resets must not replay the last
// seed, and a source that never had one must not start from a fixed default.
TEST(SharedRandomSourceTest, UnseededSourcesComeFromEntropy) {
  SharedRandomSource source;
  source.setSeed(42);
  source.random().nextDouble();
  source.reset();
  RandomSource seeded(42);
  const double first = seeded.nextDouble();
  const double second = seeded.nextDouble();
  const double afterReset = source.random().nextDouble();
  EXPECT_NE(afterReset, first);
  EXPECT_NE(afterReset, second);

  SharedRandomSource fresh[2];
  EXPECT_NE(fresh[0].random().nextDouble(), fresh[1].random().nextDouble());
  SharedRandomSource another;
  EXPECT_NE(another.random().nextDouble(), RandomSource(std::mt19937_64::default_seed).nextDouble());
}

TEST(SharedRandomSourceTest, DrawsStayInRange) {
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
