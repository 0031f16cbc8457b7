#include "engine/simulation/simulation_run_claims.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrova::engine {
namespace {

std::vector<std::vector<SimulationRunAssignment>> batchesOf(const std::vector<std::vector<int64_t>>& indices) {
  std::vector<std::vector<SimulationRunAssignment>> batches;
  for (const std::vector<int64_t>& batch : indices) {
    batches.emplace_back();
    for (const int64_t index : batch) batches.back().push_back({.runIndex = index});
  }
  return batches;
}

// -1 for no leftover.
int64_t leftoverFor(SimulationRunClaims& claims, size_t batch) {
  const SimulationRunAssignment* leftover = claims.claimLeftover(batch);
  return leftover != nullptr ? leftover->runIndex : -1;
}

TEST(SimulationRunClaimsTest, EachRunIsClaimedOnceAndLeftoversComeFromTheOtherBatchesEnds) {
  // Seven runs dealt round robin over three workers.
  SimulationRunClaims claims(batchesOf({{0, 3, 6}, {1, 4}, {2, 5}}));
  EXPECT_TRUE(claims.claim(1, 0));
  EXPECT_FALSE(claims.claim(1, 0)) << "claimed twice";
  EXPECT_TRUE(claims.claim(1, 1));
  EXPECT_TRUE(claims.claim(0, 0));
  // Batch 1 is done: it takes batch 2's runs last first, then batch 0's unclaimed ones.
  struct Step {
    size_t batch;
    int64_t runIndex;
  };
  for (const Step& step : {Step{1, 5}, Step{1, 2}, Step{1, 6}, Step{0, -1}, Step{2, 3}, Step{1, -1}}) {
    EXPECT_EQ(leftoverFor(claims, step.batch), step.runIndex) << "leftover for batch " << step.batch;
  }
  // The owners come too late for the runs taken from them.
  EXPECT_FALSE(claims.claim(2, 0));
  EXPECT_FALSE(claims.claim(0, 1));
}

TEST(SimulationRunClaimsTest, WorkersClaimingAtOnceMakeEveryRunExactlyOnce) {
  constexpr int64_t workers = 4;
  constexpr int64_t runs = 4000;
  std::vector<std::vector<int64_t>> indices(workers);
  for (int64_t run = 0; run < runs; ++run) indices[static_cast<size_t>(run % workers)].push_back(run);
  SimulationRunClaims claims(batchesOf(indices));
  std::vector<std::atomic<int>> made(runs);
  {
    std::vector<std::jthread> threads;
    for (size_t batch = 0; batch < workers; ++batch) {
      threads.emplace_back([&, batch] {
        // Worker 0 makes only leftovers, so that the others' ends are taken while they claim.
        for (size_t position = 0; batch != 0 && position < indices[batch].size(); ++position) {
          if (claims.claim(batch, position)) ++made[static_cast<size_t>(indices[batch][position])];
        }
        while (const SimulationRunAssignment* leftover = claims.claimLeftover(batch)) {
          ++made[static_cast<size_t>(leftover->runIndex)];
        }
      });
    }
  }
  for (int64_t run = 0; run < runs; ++run) EXPECT_EQ(made[static_cast<size_t>(run)], 1) << "run " << run;
}

}  // namespace
}  // namespace kestrova::engine
