/*
 * Checks rebalanceOrderedComposition from the outside, on plain vectors with no fixture or shared
 * state. One table fixes where the difference goes, another which error wins when several
 * arguments are bad, and short cases cover the default total and the sign of zero. Results are
 * compared with == on doubles, without a tolerance, so a change in the arithmetic that shifts a
 * result by one rounding step can fail here.
 */
#include "app/plan/ordered_composition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using Shares = std::vector<double>;

TEST(RebalanceOrderedCompositionTest, TheDifferenceWalksForwardFromTheChangedShare) {
  struct Case {
    std::string name;
    Shares values;
    size_t changedIndex;
    double newValue;
    double total;
    Shares expected;
  };
  // In the second row 95 + 30 + 10 is 35 over 100, so the second share gives its whole 30 and the
  // third the remaining 5. A single share has no other to take the difference, so it ends at the
  // total whatever value was typed.
  const std::vector<Case> cases{
      {"ten points come out of the next share only", {60, 30, 10}, 0, 70, 100, {70, 20, 10}},
      {"the next share gives all it has, then the one after", {60, 30, 10}, 0, 95, 100, {95, 0, 5}},
      {"after the last share the walk wraps to the first", {60, 30, 10}, 2, 50, 100, {20, 30, 50}},
      {"wrapping from the last, the first gives 20", {60, 30, 10}, 2, 30, 100, {40, 30, 30}},
      {"freed points go to the next share", {60, 30, 10}, 1, 10, 100, {60, 10, 30}},
      {"a typed value over the total is clamped, the rest empties", {60, 30, 10}, 0, 150, 100, {100, 0, 0}},
      {"the whole to the middle share empties the last and then the first", {60, 30, 10}, 1, 100, 100, {0, 100, 0}},
      {"fractions of 1, the new value clamped to 1", {0.6, 0.3, 0.1}, 1, 1.2, 1.0, {0.0, 1.0, 0.0}},
      {"shares that start above the total", {50, 50, 50}, 0, 50, 100, {50, 0, 50}},
      {"a negative share counts as 0", {-5, 50, 55}, 1, 50, 100, {0, 50, 50}},
      {"a negative new value counts as 0", {60, 30, 10}, 0, -20, 100, {0, 90, 10}},
      {"a single share always becomes the total", {0.4}, 0, 0.1, 1.0, {1.0}},
      {"an unchanged balanced set stays", {25, 25, 50}, 1, 25, 100, {25, 25, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rebalanceOrderedComposition(c.changedIndex, c.values, c.newValue, c.total), c.expected);
  }
}

TEST(RebalanceOrderedCompositionTest, TheDefaultTotalIsOne) {
  EXPECT_EQ(rebalanceOrderedComposition(0, {0.5, 0.5}, 0.75), (Shares{0.75, 0.25}));
}

// The two zeros compare equal, so the vector comparison cannot tell them apart and only signbit
// can.
TEST(RebalanceOrderedCompositionTest, ANegativeZeroShareComesBackAsZero) {
  const Shares result = rebalanceOrderedComposition(1, {-0.0, 50, 50}, 50, 100);
  EXPECT_EQ(result, (Shares{0, 50, 50}));
  EXPECT_FALSE(std::signbit(result[0]));
}

TEST(RebalanceOrderedCompositionTest, BadArgumentsFailInTheOrderOfTheChecks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    std::string name;
    Shares values;
    size_t changedIndex;
    double newValue;
    double total;
    std::string message;
    std::string argument;
  };
  // Rows for an early check also break later ones: the first has no shares, a NaN new value and a
  // total of 0, and must still report the shares. Keep such extra faults when changing rows, or
  // the order of the checks is no longer tested.
  const std::vector<Case> cases{
      {"no shares, before the other checks", {}, 0, nan, 0, "Invalid argument (values): must not be empty", "values"},
      {"a position past the end, before the total",
       {60, 30, 10},
       3,
       nan,
       0,
       "Invalid argument (changedIndex): index must be below 3: 3",
       "changedIndex"},
      {"a total of zero, before the values",
       {60, 30, 10},
       0,
       nan,
       0,
       "Invalid argument (total): must be finite and positive: 0.0",
       "total"},
      {"a negative total", {60}, 0, 1, -1, "Invalid argument (total): must be finite and positive: -1.0", "total"},
      {"an infinite total",
       {60},
       0,
       1,
       infinity,
       "Invalid argument (total): must be finite and positive: Infinity",
       "total"},
      {"a new value that is not a number", {60, 30, 10}, 0, nan, 100, "Composition values must be finite.", ""},
      {"a share that is infinite", {60, infinity, 10}, 0, 50, 100, "Composition values must be finite.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      rebalanceOrderedComposition(c.changedIndex, c.values, c.newValue, c.total);
      // Recorded without leaving the loop, so the rows after a missing error still run.
      ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentError& error) {
      EXPECT_EQ(error.what(), c.message);
      EXPECT_EQ(error.name(), c.argument);
    }
  }
  // The table catches the position error as an ArgumentError; this line adds that it is the
  // narrower RangeError.
  EXPECT_THROW(rebalanceOrderedComposition(3, {60, 30, 10}, 50, 100), engine::RangeError);
}

}  // namespace
}  // namespace kestrova::app
