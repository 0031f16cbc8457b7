/*
 * Pins which ranges a solve accepts, the exact text and order of the refusals, the JSON form and
 * the rounding of range ends. The refused and the accepted cases meet at the limits, so a
 * comparison changed from strict to non-strict, or the reverse, shows up in one of the two
 * validation tests.
 */
#include "engine/solver/solver_domain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(SolverDomainTest, ValidationReportsTheFirstFailedCheck) {
  // Several rows break more than one rule to pin the order of the checks: the first has two NaN
  // ends and a zero step, yet only min is reported.
  const struct {
    SolverDomain domain;
    const char* message;
  } cases[] = {
      {{.min = nan, .max = nan, .step = 0}, "d.min must be finite, got NaN"},
      {{.min = 0, .max = infinity, .step = 0}, "d.max must be finite, got Infinity"},
      {{.min = 0, .max = -infinity, .step = 1}, "d.max must be finite, got -Infinity"},
      {{.min = 0, .max = 10, .step = 0}, "d.step must be positive and finite, got 0.0"},
      {{.min = 0, .max = 10, .step = -1}, "d.step must be positive and finite, got -1.0"},
      {{.min = 0, .max = 10, .step = nan}, "d.step must be positive and finite, got NaN"},
      // Equal ends fail as crossed ends, before the step is compared with the zero width.
      {{.min = 5, .max = 5, .step = 1}, "d.min (5.0) must be less than d.max (5.0)"},
      {{.min = 6, .max = 5, .step = 1}, "d.min (6.0) must be less than d.max (5.0)"},
      {{.min = 0, .max = 0.5, .step = 0.75},
       "d.step (0.75) must not exceed the domain width (0.5); the domain would hold a single point"},
      // Both ends finite, their distance not: the grid could not be counted.
      {{.min = -1e308, .max = 1e308, .step = 1}, "d width (d.max - d.min) must be finite, got Infinity"},
      // 1e308 / 500 = 2e305 steps, and 10 / 5e-324 overflows to Infinity.
      {{.min = 0, .max = 1e308, .step = 500},
       "d.step (500.0) divides the domain width (1e+308) into 2e+305 steps; a search can index at most "
       "9007199254740992.0. Use a larger step or a narrower range."},
      {{.min = 0, .max = 10, .step = 5e-324},
       "d.step (5e-324) divides the domain width (10.0) into Infinity steps; a search can index at most "
       "9007199254740992.0. Use a larger step or a narrower range."},
      {{.min = 0, .max = 9007199254740994.0, .step = 1},
       "d.step (1.0) divides the domain width (9007199254740994.0) into 9007199254740994.0 steps; a search can "
       "index at most 9007199254740992.0. Use a larger step or a narrower range."},
  };
  // The whole message is compared, and the short label shows that the prefix comes from the
  // argument.
  for (const auto& [domain, message] : cases) {
    EXPECT_THAT([&] { domain.validate("d"); }, ThrowsMessage<ArgumentError>(StrEq(message))) << message;
  }
}

TEST(SolverDomainTest, AStepAsWideAsTheRangePasses) {
  // The width is 2000, the same as the step, which leaves the two points 1000 and 3000.
  EXPECT_NO_THROW((SolverDomain{.min = 1000, .max = 3000, .step = 2000}.validate()));
  // Exactly 2^53 steps are allowed. The refused row above uses 2^53 + 2 because 2^53 + 1 has no
  // double of its own.
  EXPECT_NO_THROW((SolverDomain{.min = 0, .max = 9007199254740992.0, .step = 1}.validate()));
  // Validated without a label, so the message must start with the default one.
  const SolverDomain tooCoarse{.min = 0, .max = 1, .step = 2};
  EXPECT_THAT([&] { tooCoarse.validate(); },
              ThrowsMessage<ArgumentError>(StrEq("solver.variable.domain.step (2.0) must not exceed the domain width "
                                                 "(1.0); the domain would hold a single point")));
}

TEST(SolverDomainTest, DocumentKeepsItsKeyOrder) {
  const SolverDomain domain{.min = 0, .max = 3000, .step = 100, .unitLabel = "$/month"};
  // Comparing the dumped text checks the order of the keys as well as their values.
  EXPECT_EQ(domain.toJson().dump(), R"({"min":0.0,"max":3000.0,"step":100.0,"unitLabel":"$/month"})");
}

TEST(SolverDomainTest, EdgesRoundToWholeSteps) {
  EXPECT_EQ(roundDomainEdge(2950, true, 100), 3000);
  EXPECT_EQ(roundDomainEdge(2950, false, 100), 2900);
  // 3000 is exactly 30 steps, so rounding up must not add another.
  EXPECT_EQ(roundDomainEdge(3000, true, 100), 3000);
  // -0.0288 by 0.01 is about -2.88 steps. Down means toward the lower value, -3 steps, and up
  // gives -2 steps; neither is rounding by magnitude.
  EXPECT_EQ(roundDomainEdge(-0.0288, false, 0.01), -0.03);
  EXPECT_EQ(roundDomainEdge(-0.0288, true, 0.01), -0.02);
}

}  // namespace
}  // namespace kestrova::engine
