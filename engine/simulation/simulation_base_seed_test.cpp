/*
 * Pins the arithmetic and the error texts of base seed drawing by putting scripted sources in
 * place of random ones. The first tests feed chosen bit draws to simulationBaseSeedFrom and check
 * the seed together with the widths asked for; the test on the system's own source can check only
 * the range and the refusal of a negative bound. The later tests go through
 * resolveResampledBaseSeed with hand-made requests and either record the bound of a draw or fail
 * if one happens.
 */
#include "engine/simulation/simulation_base_seed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The largest 31-bit draw, 2^31 - 1, with all its bits set.
constexpr uint32_t all31 = 0x7fff'ffff;
// 9,223,372,036,854,775,807 - 249 * 1,048,583: the largest base of 250 runs.
constexpr int64_t boundFor250Runs = 9'223'372'036'593'678'640;

// Hands out the given draws in turn and records how many bits each draw asked for.
struct ScriptedBits {
  // Must hold at least as many draws as the code under test asks for, since front() on an empty
  // deque is undefined.
  std::deque<uint32_t> draws;
  std::vector<int> asked;

  // The returned function keeps a pointer to this object, so the object must stay in place for as
  // long as the source is used.
  RandomBitsSource source() {
    return [this](int bits) {
      asked.push_back(bits);
      const uint32_t draw = draws.front();
      draws.pop_front();
      return draw;
    };
  }
};

TEST(SimulationBaseSeedTest, PlacesTheThreeDrawsInBits32To62Then1To31Then0) {
  struct Case {
    std::deque<uint32_t> draws;
    int64_t seed;
  };
  // With the bound 2^63 - 1 the range is the full 2^63 values, so no value is drawn again or
  // reduced and the seed shows the raw bits. For example a middle draw of 1 lands in bit 1 and
  // gives 2.
  const Case cases[] = {
      {{1, 0, 0}, int64_t{1} << 32},
      {{0, 1, 0}, 2},
      {{0, 0, 1}, 1},
      {{all31, all31, 1}, 9'223'372'036'854'775'807},
  };
  for (const Case& c : cases) {
    ScriptedBits bits{c.draws, {}};
    EXPECT_EQ(simulationBaseSeedFrom(9'223'372'036'854'775'807, bits.source()), c.seed);
    EXPECT_THAT(bits.asked, ElementsAre(31, 31, 1));
  }
}

TEST(SimulationBaseSeedTest, DrawsAgainInTheIncompleteLastCopyOfTheRange) {
  // Range 3: 2^63 mod 3 = 2, so the values 2^63 - 2 and 2^63 - 1 are drawn again; 2^63 - 3 is the
  // largest kept, and (2^63 - 3) mod 3 = 2.
  ScriptedBits bits{{all31, all31, 1, all31, all31, 0, all31, all31 - 1, 1}, {}};
  // The script composes 2^63 - 1, then 2^63 - 2, then 2^63 - 3: lowering the middle draw by one
  // takes 2 off the value. Two refusals and one success make three rounds of three draws, hence
  // nine.
  EXPECT_EQ(simulationBaseSeedFrom(2, bits.source()), 2);
  EXPECT_EQ(bits.asked.size(), 9u);

  // A middle draw of 2 gives 4 and the last bit adds 1, which makes 5.
  ScriptedBits small{{0, 2, 1}, {}};  // 5 mod 3
  EXPECT_EQ(simulationBaseSeedFrom(2, small.source()), 2);
}

TEST(SimulationBaseSeedTest, SecureSeedsStayWithinTheBound) {
  // Bound 0 leaves 0 as the one possible seed.
  for (const int64_t bound : {int64_t{0}, int64_t{1}, int64_t{9}, boundFor250Runs}) {
    for (int draw = 0; draw < 20; ++draw) {
      const int64_t seed = secureSimulationBaseSeed(bound);
      EXPECT_GE(seed, 0);
      EXPECT_LE(seed, bound);
    }
  }
  EXPECT_THAT([] { secureSimulationBaseSeed(-1); },
              ThrowsMessage<ArgumentError>(
                  StrEq("Invalid argument (maxInclusive): Seed upper bound must be non-negative: -1")));
}

SimulationRequest requestOf(SimulationScenarioFactoryType type, std::optional<int64_t> runCount,
                            std::optional<int64_t> baseSeed) {
  SimulationRequest request;
  request.scenario = {.id = "s1", .name = "Scenario", .factoryType = type, .runCount = runCount};
  request.baseSeed = baseSeed;
  return request;
}

// The default of 250 runs goes with boundFor250Runs, so a test that changes the count needs
// another bound.
SimulationRequest resampled(std::optional<int64_t> baseSeed, int64_t runCount = 250) {
  return requestOf(SimulationScenarioFactoryType::historicalBlockBootstrap, runCount, baseSeed);
}

TEST(ResampledBaseSeedTest, DrawsBelowTheLargestBaseWhoseLastRunFits) {
  // Shared by the whole test: it must still hold one entry at the end, which shows that the calls
  // after the first drew nothing.
  std::vector<int64_t> asked;
  const SimulationBaseSeedSource source = [&asked](int64_t bound) {
    asked.push_back(bound);
    return int64_t{42};
  };
  EXPECT_EQ(resolveResampledBaseSeed(resampled(std::nullopt), source), 42);
  EXPECT_THAT(asked, ElementsAre(boundFor250Runs));

  // A given seed is kept when it fits, and nothing is drawn.
  EXPECT_EQ(resolveResampledBaseSeed(resampled(boundFor250Runs), source), boundFor250Runs);
  EXPECT_EQ(resolveResampledBaseSeed(resampled(0), source), 0);
  // Only resampled history needs a seed.
  for (const auto type :
       {SimulationScenarioFactoryType::deterministic, SimulationScenarioFactoryType::randomAnnualRate}) {
    EXPECT_EQ(resolveResampledBaseSeed(requestOf(type, 250, std::nullopt), source), std::nullopt);
  }
  EXPECT_EQ(asked.size(), 1u);
}

TEST(ResampledBaseSeedTest, RefusesSeedsOutOfRange) {
  // A draw would throw something other than ArgumentError and so fail the matcher.
  const SimulationBaseSeedSource unused = [](int64_t) -> int64_t { throw std::logic_error("no draw expected"); };
  struct Case {
    SimulationRequest request;
    const char* message;
  };
  // The first two seeds lie just outside either end of the allowed range. The other cases carry
  // the fitting seed 5, so that the run count alone is to blame.
  const Case cases[] = {
      {resampled(boundFor250Runs + 1),
       "simulation baseSeed must be between 0 and 9223372036593678640 for 250 resampled runs, got 9223372036593678641"},
      {resampled(-1), "simulation baseSeed must be between 0 and 9223372036593678640 for 250 resampled runs, got -1"},
      {requestOf(SimulationScenarioFactoryType::historicalBlockBootstrap, std::nullopt, 5),
       "simulation.scenario.runCount must be positive for factoryType=historicalBlockBootstrap"},
      {resampled(5, 0), "simulation.scenario.runCount must be positive for factoryType=historicalBlockBootstrap"},
      // (10^13 - 1) * 1,048,583 is about 1.05 * 10^19, beyond 2^63 - 1.
      {resampled(5, 10'000'000'000'000),
       "simulation.scenario.runCount (10000000000000) is too large for 63-bit per-run seeds"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { resolveResampledBaseSeed(c.request, unused); }, ThrowsMessage<ArgumentError>(StrEq(c.message)));
  }
}

// The same values that are an ArgumentError in a request are a StateError here, because the
// request named no seed and the caller's input is not at fault.
TEST(ResampledBaseSeedTest, ASourceGivingASeedOutOfRangeIsAFault) {
  for (const auto& [drawn, message] :
       {std::pair{boundFor250Runs + 1,
                  "Simulation base seed source returned 9223372036593678641 outside 0..9223372036593678640"},
        std::pair{int64_t{-1}, "Simulation base seed source returned -1 outside 0..9223372036593678640"}}) {
    const SimulationBaseSeedSource source = [drawn](int64_t) { return drawn; };
    EXPECT_THAT([&] { resolveResampledBaseSeed(resampled(std::nullopt), source); },
                ThrowsMessage<StateError>(StrEq(message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
