/*
 * Checks the constraints through the free functions that take the variant, so the dispatch is
 * tested along with each kind. Two tables drive most of it: one pairs thresholds with the
 * validation message expected, the other pairs success rates with the full result expected. The
 * remaining tests cover percentage text, ids, JSON and which kind needs a distribution.
 */
#include "engine/solver/solver_constraint.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Serves both as a threshold, which must be refused, and as a success rate, which must fail its
// constraint.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(PercentTextTest, WritesOneDecimalOfTheFractionTimesHundred) {
  EXPECT_EQ(percentText(0.9), "90.0%");
  EXPECT_EQ(percentText(0.85), "85.0%");
  EXPECT_EQ(percentText(1.0), "100.0%");
  EXPECT_EQ(percentText(0.0), "0.0%");
  // 0.69 * 100 is 68.99999999999999 in binary; one decimal rounds it back.
  EXPECT_EQ(percentText(0.69), "69.0%");
  // A fraction with a further digit keeps it as the decimal: 0.123 times 100 is written as 12.3.
  EXPECT_EQ(percentText(0.123), "12.3%");
}

// Spelled out with its own 70% instead of being built from minimumThreshold, so changing the
// minimum makes these rows fail.
const std::string belowMinimumTail =
    ", below the minimum of 70%. A plan that succeeds less often than that carries too much risk to put a single "
    "spending or retirement figure against: the answer would describe a coin flip rather than a plan. Raise the "
    "bar, or ask a different question.";

// One threshold and the complete error text it should produce.
struct ThresholdCase {
  double threshold;
  // Empty when the threshold is accepted.
  std::string message;
};

// GoogleTest uses this to print the parameter when a row fails. It has to stay in the namespace of
// ThresholdCase to be found.
std::ostream& operator<<(std::ostream& out, const ThresholdCase& row) {
  return out << row.threshold;
}

class MinSuccessRateValidateTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(MinSuccessRateValidateTest, AcceptsFrom70PercentTo100Percent) {
  // Held as the variant, not as MinSuccessRate, so that validateConstraint has to pick the right
  // validate.
  const SolverConstraint constraint = MinSuccessRate{"floor", GetParam().threshold};
  if (GetParam().message.empty()) {
    EXPECT_NO_THROW(validateConstraint(constraint, "solver.constraints"));
    return;
  }
  // Caught by hand because the text is compared too. An exception of another type escapes the
  // handler and fails the test.
  try {
    validateConstraint(constraint, "solver.constraints");
    // Reached only if nothing was thrown; without it an accepted bad threshold would pass
    // silently.
    FAIL() << "accepted";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Both ends of the accepted range are included, 0.7 and 1.0, with 0.69 and 1.01 just outside them.
// NaN and infinity cover the finite check, and their messages show how each is printed.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, MinSuccessRateValidateTest,
    ::testing::Values(ThresholdCase{0.7, ""}, ThresholdCase{1.0, ""}, ThresholdCase{0.95, ""},
                      ThresholdCase{0.69, "solver.constraints[floor].threshold is 69.0%" + belowMinimumTail},
                      // Zero is inside [0, 1], so it meets the minimum check, not the range check.
                      ThresholdCase{0.0, "solver.constraints[floor].threshold is 0.0%" + belowMinimumTail},
                      ThresholdCase{1.01, "solver.constraints[floor].threshold must be between 0 and 1, got 1.01"},
                      ThresholdCase{-0.1, "solver.constraints[floor].threshold must be between 0 and 1, got -0.1"},
                      ThresholdCase{nan, "solver.constraints[floor].threshold must be between 0 and 1, got NaN"},
                      ThresholdCase{infinity,
                                    "solver.constraints[floor].threshold must be between 0 and 1, got Infinity"}));

// Only the success rate varies between rows. The candidate and run count are filler, as neither
// constraint reads them when judging.
SolverEvaluation evaluationWithRate(double successRate) {
  SolverEvaluation evaluation;
  evaluation.candidate = 4000;
  evaluation.runCount = 500;
  evaluation.successRate = successRate;
  return evaluation;
}

// Pairs a constraint and a success rate with every field of the result they should give; the text
// in what names the row in failure output.
struct JudgementCase {
  const char* what;
  SolverConstraint constraint;
  double successRate;
  SolverConstraintResult expected;
};

std::ostream& operator<<(std::ostream& out, const JudgementCase& row) {
  return out << row.what;
}

class ConstraintEvaluateTest : public ::testing::TestWithParam<JudgementCase> {};

TEST_P(ConstraintEvaluateTest, JudgesTheSuccessRate) {
  const SolverConstraintResult result =
      evaluateConstraint(GetParam().constraint, evaluationWithRate(GetParam().successRate));
  // Compared field by field because the defaulted == would call two results with a NaN observed
  // value unequal.
  const SolverConstraintResult& expected = GetParam().expected;
  EXPECT_EQ(result.constraintId, expected.constraintId);
  EXPECT_EQ(result.type, expected.type);
  EXPECT_EQ(result.satisfied, expected.satisfied);
  EXPECT_EQ(result.threshold, expected.threshold);
  EXPECT_EQ(result.reason, expected.reason);
  if (std::isnan(expected.observed)) {
    // NaN never equals itself, so the row with a NaN rate can only be checked this way.
    EXPECT_TRUE(std::isnan(result.observed));
  } else {
    EXPECT_EQ(result.observed, expected.observed);
  }
}

// A rate equal to its threshold passes, 0.9 against 0.9. A NaN rate fails and still gets a reason,
// with "NaN%" in place of a figure. For the projection, 0.99 fails just as 0.0 does, and the
// threshold reported is 1.0 although the constraint holds none of its own.
INSTANTIATE_TEST_SUITE_P(
    Rates, ConstraintEvaluateTest,
    ::testing::Values(JudgementCase{"rate equal to threshold",
                                    MinSuccessRate{"floor", 0.9},
                                    0.9,
                                    {"floor", SolverConstraintType::minSuccessRate, true, 0.9, 0.9, std::nullopt}},
                      JudgementCase{"rate above threshold",
                                    MinSuccessRate{"floor", 0.9},
                                    0.96,
                                    {"floor", SolverConstraintType::minSuccessRate, true, 0.96, 0.9, std::nullopt}},
                      JudgementCase{"rate below threshold",
                                    MinSuccessRate{"floor", 0.9},
                                    0.85,
                                    {"floor", SolverConstraintType::minSuccessRate, false, 0.85, 0.9,
                                     "success rate 85.0% is below the required 90.0%"}},
                      JudgementCase{"NaN rate",
                                    MinSuccessRate{"floor", 0.7},
                                    nan,
                                    {"floor", SolverConstraintType::minSuccessRate, false, nan, 0.7,
                                     "success rate NaN% is below the required 70.0%"}},
                      JudgementCase{
                          "projection keeps money",
                          ProjectionNeverDepletes{"survives"},
                          1.0,
                          {"survives", SolverConstraintType::projectionNeverDepletes, true, 1.0, 1.0, std::nullopt}},
                      JudgementCase{"one run in a hundred fails",
                                    ProjectionNeverDepletes{"survives"},
                                    0.99,
                                    {"survives", SolverConstraintType::projectionNeverDepletes, false, 0.99, 1.0,
                                     "the deterministic projection runs out of money"}},
                      JudgementCase{"projection runs dry",
                                    ProjectionNeverDepletes{"survives"},
                                    0.0,
                                    {"survives", SolverConstraintType::projectionNeverDepletes, false, 0.0, 1.0,
                                     "the deterministic projection runs out of money"}}));

// The answer depends on the kind held, not on its threshold.
TEST(SolverConstraintTest, OnlyTheSuccessRateReadsADistribution) {
  EXPECT_TRUE(needsDistribution(SolverConstraint{MinSuccessRate{"floor", 0.9}}));
  EXPECT_FALSE(needsDistribution(SolverConstraint{ProjectionNeverDepletes{"survives"}}));
}

// The id is read from whichever alternative is held, so both are tried.
TEST(SolverConstraintTest, NamesItselfByItsId) {
  EXPECT_EQ(constraintId(SolverConstraint{MinSuccessRate{"floor", 0.9}}), "floor");
  EXPECT_EQ(constraintId(SolverConstraint{ProjectionNeverDepletes{"survives"}}), "survives");
}

TEST(SolverConstraintTest, WritesItsKindAndFields) {
  // The plain struct converts to the variant implicitly, so this too goes through the dispatch.
  EXPECT_EQ(constraintToJson(MinSuccessRate{"floor", 0.9}).dump(),
            R"({"id":"floor","type":"minSuccessRate","threshold":0.9})");
  // A whole threshold keeps its decimal point, 1.0 and not 1, so it stays a real number in the
  // text.
  EXPECT_EQ(constraintToJson(MinSuccessRate{"floor", 1.0}).dump(),
            R"({"id":"floor","type":"minSuccessRate","threshold":1.0})");
  // No threshold is written, since this kind has none to configure.
  EXPECT_EQ(constraintToJson(ProjectionNeverDepletes{"survives"}).dump(),
            R"({"id":"survives","type":"projectionNeverDepletes"})");
}

}  // namespace
}  // namespace kestrova::engine
