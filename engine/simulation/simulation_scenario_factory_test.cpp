/*
 * Checks how runs are dealt out for the three scenario types: which indices are selected, which
 * seeds they get and which parameters they carry. A shared fixture holds a plan, a temporary
 * dataset folder and a factory whose log lines are collected, so tests can also check when nothing
 * is logged. A derived fixture adds small dataset files for resampled history. Refusals are
 * compared by their full message.
 */
#include "engine/simulation/simulation_scenario_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/simulation/historical_dataset_test_support.h"

namespace kestrova::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Written as a number rather than taken from the engine's constant, so a changed stride fails
// these tests. Such a change would give existing base seeds different runs.
constexpr int64_t stride = 1'048'583;
constexpr int64_t maxSeed = 9'223'372'036'854'775'807;

SimulationScenario scenarioOf(SimulationScenarioFactoryType type, std::optional<int64_t> runCount,
                              Json factoryParams = Json::object()) {
  return {.id = "s1",
          .name = "Scenario",
          .factoryType = type,
          .factoryParams = SimulationFactoryParams::fromJson(factoryParams),
          .runCount = runCount};
}

SimulationScenario randomRuns(int64_t runCount) {
  return scenarioOf(SimulationScenarioFactoryType::randomAnnualRate, runCount);
}

std::vector<int64_t> indicesOf(const std::vector<SimulationRunAssignment>& assignments) {
  std::vector<int64_t> indices;
  for (const SimulationRunAssignment& runAssignment : assignments) indices.push_back(runAssignment.runIndex);
  return indices;
}

std::vector<std::optional<int64_t>> seedsOf(const std::vector<SimulationRunAssignment>& assignments) {
  std::vector<std::optional<int64_t>> seeds;
  for (const SimulationRunAssignment& runAssignment : assignments) seeds.push_back(runAssignment.seed);
  return seeds;
}

// Owns its text, because the log callback receives only views, which need not stay valid after the
// call.
struct LogLine {
  std::string logger;
  std::string line;
};

// GoogleTest builds a new fixture for each test, so the log starts empty and a plan changed by one
// test does not reach the next.
class SimulationScenarioFactoryTest : public ::testing::Test {
 protected:
  // Reads the `plan` member at the time of the call, so a test can replace the plan first.
  std::vector<SimulationRunAssignment> build(std::optional<int64_t> baseSeed, const SimulationScenario& scenario,
                                             const std::optional<std::set<int64_t>>& subset = std::nullopt) {
    return factory.buildRunAssignments(baseSeed, plan, subset, scenario, datasets.folder());
  }

  std::vector<LogLine> log;
  // The callback captures `this` and writes to `log`, so the factory must not be used beyond the
  // fixture's life.
  SimulationScenarioFactory factory{[this](std::string_view logger, std::string_view line) {
    log.push_back({std::string(logger), std::string(line)});
  }};
  FinancialPlan plan = testing::planOf(2026, 2030);
  TempHistoricalDatasetFolder datasets;
};

TEST_F(SimulationScenarioFactoryTest, SeedsRunsAStrideApartFromTheBaseSeed) {
  struct Case {
    const char* name;
    std::optional<int64_t> baseSeed;
    int64_t runCount;
    std::vector<std::optional<int64_t>> seeds;
  };
  // From base 7 the seeds are 7, 1048590, 2097173 and 3145756. The cases also cover a missing base
  // and the upper edge, where the last seed is exactly the maximum.
  const Case cases[] = {
      {"seeded", 7, 4, {7, 7 + stride, 7 + 2 * stride, 7 + 3 * stride}},
      {"unseeded", std::nullopt, 4, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      // The last run's seed is the largest 63-bit number.
      {"last seed at the top",
       maxSeed - 3 * stride,
       4,
       {maxSeed - 3 * stride, maxSeed - 2 * stride, maxSeed - stride, maxSeed}},
      // One run has no later seed to overflow, so its base is taken unchecked.
      {"single run, negative", -1, 1, {-1}},
      {"single run, top", maxSeed, 1, {maxSeed}},
  };
  for (const Case& c : cases) {
    const std::vector<SimulationRunAssignment> assignments = build(c.baseSeed, randomRuns(c.runCount));
    EXPECT_EQ(seedsOf(assignments), c.seeds) << c.name;
    EXPECT_EQ(indicesOf(assignments).size(), static_cast<size_t>(c.runCount)) << c.name;
    // Random runs carry no run parameters; only resampled history fills them.
    for (const SimulationRunAssignment& runAssignment : assignments)
      EXPECT_EQ(runAssignment.runParams.toJson(), Json::object()) << c.name;
  }
  // A missing base seed and an unchecked single run are normal cases, so neither leaves a log
  // line.
  EXPECT_TRUE(log.empty());
}

TEST_F(SimulationScenarioFactoryTest, RandomRunsWhoseSeedsWouldOverflowRunUnseededAndSaySo) {
  const int64_t baseSeed = maxSeed - 2 * stride;  // 9223372036852678641: room for three runs, not four
  const std::vector<SimulationRunAssignment> assignments = build(baseSeed, randomRuns(4));
  // Run 2 would land exactly on the maximum and run 3 one stride beyond it. The seeds are dropped
  // for all four runs, not just for the one that does not fit.
  EXPECT_EQ(seedsOf(assignments),
            (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // One line for the whole scenario, not one per run.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].logger, "SimulationScenarioFactory");
  EXPECT_EQ(log[0].line,
            "baseSeed (9223372036852678641) and runCount (4) would produce a seed beyond 63-bit range; using unseeded "
            "runs");
}

TEST_F(SimulationScenarioFactoryTest, ASubsetKeepsTheSeedsOfTheFullScenario) {
  const std::vector<SimulationRunAssignment> assignments = build(7, randomRuns(5), std::set<int64_t>{3, 1});
  // The set yields 1 before 3, whatever order it was written in.
  EXPECT_THAT(indicesOf(assignments), ElementsAre(1, 3));
  // Runs 1 and 3 get 1048590 and 3145756. Counting by position in the subset would wrongly give 7
  // and 1048590.
  EXPECT_EQ(seedsOf(assignments), (std::vector<std::optional<int64_t>>{7 + stride, 7 + 3 * stride}));
}

TEST_F(SimulationScenarioFactoryTest, RefusesBadRunCountsSeedsAndSubsets) {
  using Type = SimulationScenarioFactoryType;
  struct Case {
    std::optional<int64_t> baseSeed;
    SimulationScenario scenario;
    std::optional<std::set<int64_t>> subset;
    const char* message;
  };
  // In the case with several bad indices, 4 is the last valid one of 5 runs and 5 the first
  // outside, so both sides of the limit are checked. The base of -1 needs two runs to be refused,
  // as a single run would take it.
  const Case cases[] = {
      {std::nullopt, scenarioOf(Type::deterministic, std::nullopt), std::nullopt,
       "simulation.scenario.runCount must be positive for factoryType=deterministic"},
      {std::nullopt, scenarioOf(Type::deterministic, 0), std::nullopt,
       "simulation.scenario.runCount must be positive for factoryType=deterministic"},
      {7, scenarioOf(Type::randomAnnualRate, -3), std::nullopt,
       "simulation.scenario.runCount must be positive for factoryType=randomAnnualRate"},
      {-1, randomRuns(2), std::nullopt, "simulation baseSeed must be non-negative, got -1"},
      {7, randomRuns(5), std::set<int64_t>{7}, "simulation.runIndexSubset contains indices outside the scenario: 7"},
      {7, randomRuns(5), std::set<int64_t>{9, 2, -1, 5, 4},
       "simulation.runIndexSubset contains indices outside the scenario: -1, 5, 9"},
      {std::nullopt, scenarioOf(Type::deterministic, 3), std::set<int64_t>{},
       "simulation.runIndexSubset must be null or non-empty"},
  };
  for (const Case& c : cases) {
    // StrEq compares the whole message, so a changed wording or a different order of the listed
    // indices fails.
    EXPECT_THAT([&] { build(c.baseSeed, c.scenario, c.subset); }, ThrowsMessage<ArgumentError>(StrEq(c.message)));
  }
}

TEST_F(SimulationScenarioFactoryTest, DeterministicRunsHaveNoSeed) {
  const std::vector<SimulationRunAssignment> assignments =
      build(7, scenarioOf(SimulationScenarioFactoryType::deterministic, 3), std::set<int64_t>{2, 0});
  EXPECT_THAT(indicesOf(assignments), ElementsAre(0, 2));
  // A base seed of 7 was passed, yet it is ignored.
  EXPECT_EQ(seedsOf(assignments), (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt}));
}

class HistoricalRunAssignmentsTest : public SimulationScenarioFactoryTest {
 protected:
  // Runs before each test body. The CPI range lies inside the returns range at both ends, so the
  // resulting window shows whether inflation was included.
  void SetUp() override {
    // CPI from June 1990 to December 1991, returns from January 1990 to March 1992.
    datasets.writeCpi("date,level\n06/01/1990,130\n12/01/1991,137\n");
    // Only the first and last months have rows. The window still counts the months between them,
    // so these two rows span 27.
    datasets.writePerformance("YYYY-MM,sp500,bond_10y\n1990-01,0.01,0.02\n1992-03,0.01,0.02\n");
  }

  static SimulationScenario historical(int64_t runCount, Json factoryParams = Json::object()) {
    return scenarioOf(SimulationScenarioFactoryType::historicalBlockBootstrap, runCount, std::move(factoryParams));
  }
};

TEST_F(HistoricalRunAssignmentsTest, EveryRunSamplesTheMonthsItsDatasetsShare) {
  struct Case {
    const char* name;
    Json factoryParams;
    int64_t firstMonthIndex;
    int64_t months;
    int64_t meanBlockMonths;
  };
  // The mean block length is 180 when left out, and 24.9 is cut to 24. In the last case the
  // "bondInvestmentCombos" list, though empty, is what turns bond yield on; without it nothing
  // would be left to resample.
  const Case cases[] = {
      // June 1990 = 1990 * 12 + 5; June 1990 through December 1991 is 19 months.
      {"inflation and stocks", Json::object(), 23885, 19, 180},
      // January 1990 = 1990 * 12; through March 1992 is 27 months.
      {"stocks only", Json{{"includeInflation", false}, {"meanBlockMonths", 24.9}}, 23880, 27, 24},
      {"bonds only",
       Json{{"includeInflation", false}, {"includeCapitalGrowth", false}, {"bondInvestmentCombos", Json::array()}},
       23880, 27, 180},
  };
  for (const Case& c : cases) {
    const std::vector<SimulationRunAssignment> assignments = build(11, historical(3, c.factoryParams));
    // Base 11 gives 11, 1048594 and 2097177, the same spacing as for random runs.
    EXPECT_EQ(seedsOf(assignments), (std::vector<std::optional<int64_t>>{11, 11 + stride, 11 + 2 * stride})) << c.name;
    for (const SimulationRunAssignment& runAssignment : assignments) {
      EXPECT_EQ(runAssignment.runParams.toJson(), (Json{{"datasetMinMonthIndex", c.firstMonthIndex},
                                                        {"datasetMonths", c.months},
                                                        {"meanBlockMonths", c.meanBlockMonths},
                                                        {"bootstrapVersion", 2},
                                                        {"prehistoryMonths", 12}}))
          << c.name;
      // Checks that the written order is kept: sorted by name, "bootstrapVersion" would come
      // first.
      EXPECT_EQ(runAssignment.runParams.toJson().begin().key(), "datasetMinMonthIndex") << c.name;
    }
  }
}

// Dealing out the runs reads a flag of another kind as set: the runs refuse it later.
TEST_F(HistoricalRunAssignmentsTest, AFlagOfAnotherKindCountsAsSet) {
  // Both values look like "off", but neither is a boolean, so both count as set. Had "no" switched
  // inflation off, the window would start at 23880 or the build would be refused.
  const std::vector<SimulationRunAssignment> assignments =
      build(11, historical(2, {{"includeInflation", "no"}, {"includeCapitalGrowth", 0}}));
  ASSERT_EQ(assignments.size(), 2u);
  // The months inflation and stocks share, as when both are set.
  EXPECT_EQ(assignments[0].runParams.toJson()["datasetMinMonthIndex"], 23885);
  EXPECT_EQ(assignments[0].runParams.toJson()["datasetMonths"], 19);
}

TEST_F(HistoricalRunAssignmentsTest, RefusesWhatCannotBeResampled) {
  // Bond yield is not mentioned and is off by default, so switching off the other two leaves
  // nothing.
  const Json nothingIncluded{{"includeInflation", false}, {"includeCapitalGrowth", false}};
  struct Case {
    const char* name;
    std::optional<int64_t> baseSeed;
    SimulationScenario scenario;
    const char* message;
  };
  // The block length of 0.5 is cut to a whole number before it is checked, which is why its
  // message ends in 0.
  const Case cases[] = {
      {"nothing to resample", 11, historical(3, nothingIncluded),
       "historicalBlockBootstrap requires includeInflation, includeCapitalGrowth, and/or includeBondYield to be true"},
      {"block shorter than a month", 11, historical(3, {{"meanBlockMonths", 0.5}}),
       "Invalid argument (meanBlockMonths): Mean block length must be at least one month: 0"},
      {"no seed", std::nullopt, historical(3), "simulation baseSeed is required for historicalBlockBootstrap"},
      {"negative seed", -4, historical(3), "simulation baseSeed must be non-negative, got -4"},
      // The seed a random scenario would drop makes a resampled one fail.
      {"seeds beyond 63 bits", maxSeed - 2 * stride, historical(4),
       "baseSeed (9223372036852678641) and runCount (4) would produce a seed beyond 63-bit range"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { build(c.baseSeed, c.scenario); }, ThrowsMessage<ArgumentError>(StrEq(c.message))) << c.name;
  }
  // Failures of resampled history are reported by the exception alone; the overflow line is logged
  // only for random scenarios.
  EXPECT_TRUE(log.empty());
}

TEST_F(HistoricalRunAssignmentsTest, APlanEndingBeforeItStartsHasNoMonthsToResample) {
  // The end is one day before the start but in the previous month, so the inclusive month count
  // falls below 1.
  plan = plan.copyWith({.startDate = DateTime::utc(2030, 5, 1), .endDate = DateTime::utc(2030, 4, 30)});
  EXPECT_THAT([&] { build(11, historical(3)); },
              ThrowsMessage<ArgumentError>(StrEq("Plan duration must be positive for simulation")));
  // One month is enough.
  plan = plan.copyWith({.endDate = DateTime::utc(2030, 5, 31)});
  // The start of 1 May is kept from the first copy, so the plan now covers May alone, which counts
  // as one month.
  EXPECT_EQ(build(11, historical(3)).size(), 3u);
}

}  // namespace
}  // namespace kestrova::engine
