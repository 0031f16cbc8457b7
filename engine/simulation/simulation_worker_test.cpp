#include "engine/simulation/simulation_worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/base/global_random.h"
#include "engine/runner/event_schedule_cache.h"

namespace kestrova::engine {
namespace {

TEST(SimulationWorkerTest, BatchSharesTheScheduleOnlyWhileItRuns) {
  runSimulationWorkerBatch([] { EXPECT_TRUE(EventScheduleCache::sharingEnabled()); });
  EXPECT_FALSE(EventScheduleCache::sharingEnabled());
  EXPECT_THROW(runSimulationWorkerBatch([] { throw std::runtime_error("run failed"); }), std::runtime_error);
  EXPECT_FALSE(EventScheduleCache::sharingEnabled());
}

TEST(SimulationWorkerTest, SeededRunsRepeatAndLeaveTheSourceUnseeded) {
  const auto draws = [] {
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) values.push_back(GlobalRandom::instance().random().nextDouble());
    return values;
  };
  std::vector<double> first;
  std::vector<double> second;
  runSimulationWorkerWithShared(42, [&] { first = draws(); });
  runSimulationWorkerWithShared(42, [&] { second = draws(); });
  EXPECT_EQ(first, second);

  EXPECT_THROW(runSimulationWorkerWithShared(42, [] { throw std::runtime_error("run failed"); }), std::runtime_error);
  // Unseeded again: the next draws are not the seeded ones.
  EXPECT_NE(draws(), first);
}

}  // namespace
}  // namespace kestrova::engine
