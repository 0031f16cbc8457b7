/*
 * Checks the finder by the exact sequence of its probes as well as by its result. RecordingProbe
 * stands in for the caller: it answers from a rule on the value and keeps what it was asked. Most
 * cases run on a grid of 151 dollar amounts, whose direction depends on the objective.
 */
#include "engine/solver/monotone_boundary_finder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova::engine {
namespace {

// One call as the finder made it; the defaulted equality lets a test compare whole sequences.
struct Probe {
  int64_t searchIndex;
  double value;
  int64_t remainingSteps;
  bool operator==(const Probe&) const = default;
};

// Records every probe and answers from a rule on the candidate value.
struct RecordingProbe {
  std::function<std::optional<bool>(double)> answer;
  std::vector<Probe> probes;

  // The returned function points back to this object, which must therefore stay in place and
  // outlive the finder using it.
  MonotoneBoundaryProbe function() {
    return [this](int64_t searchIndex, double value, int64_t remainingSteps) {
      probes.push_back({searchIndex, value, remainingSteps});
      return answer(value);
    };
  }
};

// When maximising, index i stands for 100 × i; when minimising the grid runs the other way, from
// 15000 at index 0 down to 0 at index 150.
OrientedSolverGrid dollarGrid(SolverObjective objective = SolverObjective::maxFeasible) {
  return OrientedSolverGrid(SolverGrid(SolverDomain{0, 15000, 100}), objective);
}

// 4321 lies between two steps, so the answer is 4300. The bracket shrinks from 0–150 to 0–75,
// 37–75, 37–56, 37–46, 41–46, 43–46 and finally 43–44.
TEST(MonotoneBoundaryFinderTest, BisectsToAdjacentIndexes) {
  RecordingProbe probe{[](double value) { return value <= 4321; }};
  const MonotoneBoundaryResult result = MonotoneBoundaryFinder(dollarGrid(), probe.function()).find();

  EXPECT_EQ(result.classification, MonotoneBoundaryClassification::bracketed);
  EXPECT_EQ(result.lastFeasibleSearchIndex, 43);
  EXPECT_EQ(result.lastFeasibleCandidate(), 4300.0);
  // Ends with the grid count, then the steps still open between the bracket ends.
  const std::vector<Probe> expected = {{0, 0, 151},    {150, 15000, 151}, {75, 7500, 149},
                                       {37, 3700, 74}, {56, 5600, 37},    {46, 4600, 18},
                                       {41, 4100, 8},  {43, 4300, 4},     {44, 4400, 2}};
  EXPECT_EQ(probe.probes, expected);
}

// Index 0 is now 15000, so the feasible values still come first in search order, and the last of
// them is the smallest one on the grid, 4400.
TEST(MonotoneBoundaryFinderTest, MinimisingFindsTheSmallestFeasibleValue) {
  RecordingProbe probe{[](double value) { return value >= 4321; }};
  const MonotoneBoundaryResult result =
      MonotoneBoundaryFinder(dollarGrid(SolverObjective::minFeasible), probe.function()).find();

  EXPECT_EQ(result.classification, MonotoneBoundaryClassification::bracketed);
  EXPECT_EQ(result.lastFeasibleCandidate(), 4400.0);
  EXPECT_EQ(probe.probes.front(), (Probe{0, 15000, 151}));
}

TEST(MonotoneBoundaryFinderTest, ClassifiesTheEndsBeforeBisecting) {
  struct Case {
    const char* name;
    std::function<std::optional<bool>(double)> answer;
    MonotoneBoundaryClassification classification;
    std::optional<int64_t> lastFeasibleSearchIndex;
    // The number of calls shows where the search stopped: one at the near end, two after both
    // ends, three at the first midpoint.
    size_t probes;
  };
  const Case cases[] = {
      {"feasible everywhere", [](double) { return true; }, MonotoneBoundaryClassification::feasibleAtBound, 150, 2},
      {"infeasible everywhere", [](double) { return false; }, MonotoneBoundaryClassification::infeasibleEverywhere,
       std::nullopt, 2},
      {"feasible only above", [](double value) { return value > 9000; }, MonotoneBoundaryClassification::nonMonotonic,
       std::nullopt, 2},
      {"stopped at once", [](double) { return std::nullopt; }, MonotoneBoundaryClassification::aborted, std::nullopt,
       1},
      {"stopped at the far end", [](double value) { return value == 0 ? std::optional(true) : std::nullopt; },
       MonotoneBoundaryClassification::aborted, std::nullopt, 2},
      {"stopped while bisecting", [](double value) { return value == 7500 ? std::nullopt : std::optional(value == 0); },
       MonotoneBoundaryClassification::aborted, std::nullopt, 3},
  };
  for (const Case& c : cases) {
    // A new recorder per case keeps the call counts apart.
    RecordingProbe probe{c.answer};
    const MonotoneBoundaryResult result = MonotoneBoundaryFinder(dollarGrid(), probe.function()).find();
    EXPECT_EQ(result.classification, c.classification) << c.name;
    EXPECT_EQ(result.lastFeasibleSearchIndex, c.lastFeasibleSearchIndex) << c.name;
    EXPECT_EQ(probe.probes.size(), c.probes) << c.name;
  }
}

// Index 0 is also the last index here. The finder keeps no answers of its own, so it asks for the
// value 5 twice, and two feasible ends make the range feasibleAtBound without a bisection.
TEST(MonotoneBoundaryFinderTest, ASinglePointIsProbedAsBothEnds) {
  RecordingProbe probe{[](double) { return true; }};
  const OrientedSolverGrid grid(SolverGrid(SolverDomain{5, 5, 1}), SolverObjective::maxFeasible);
  const MonotoneBoundaryResult result = MonotoneBoundaryFinder(grid, probe.function()).find();

  EXPECT_EQ(result.classification, MonotoneBoundaryClassification::feasibleAtBound);
  EXPECT_EQ(result.lastFeasibleCandidate(), 5.0);
  EXPECT_EQ(probe.probes, (std::vector<Probe>{{0, 5, 1}, {0, 5, 1}}));
}

TEST(MonotoneBoundaryFinderTest, ClassificationsHaveATextForm) {
  EXPECT_EQ(textForm(MonotoneBoundaryClassification::nonMonotonic), "MonotoneBoundaryClassification.nonMonotonic");
}

}  // namespace
}  // namespace kestrova::engine
