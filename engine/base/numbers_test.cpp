/*
 * Pins the number helpers down at the values where they change behaviour: ties and their
 * neighbours, zeros of both signs, NaN and infinities, and the ends of the int64 range. Text and
 * edge rounding run through tables of cases, the rest mainly through single checks. Expected texts
 * follow the double actually stored, which can differ from the literal written.
 */
#include "engine/base/numbers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(NumbersTest, DoubleText) {
  struct Case {
    double value;
    const char* text;
  };
  // 1e20 and 1e21, and 1e-6 and 1e-7, lie on either side of the switches to an exponent. 2^53 + 1
  // has no double of its own and is stored as 2^53, so its text ends in 2.
  const Case cases[] = {
      {5.0, "5.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000.0"},
      {1.5e21, "1.5e+21"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e-6, "0.000001"},
      {123.456, "123.456"},
      {-42.5, "-42.5"},
      {nan, "NaN"},
      {infinity, "Infinity"},
      {-infinity, "-Infinity"},
      {9007199254740993.0, "9007199254740992.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(doubleText(c.value), c.text) << c.text;
}

TEST(NumbersTest, FixedTextRoundsExactTiesAwayFromZero) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {1.005, 2, "1.00"},  // 1.005 is stored just below the tie
      {0.375, 2, "0.38"},
      {1000, 2, "1000.00"},
      {-0.0, 2, "-0.00"},
      {-0.001, 2, "-0.00"},
      {9.995, 2, "9.99"},
      {9.9951, 2, "10.00"},
      {123.456, 0, "123"},
      {1e21, 2, "1e+21"},
      {nan, 2, "NaN"},
      {0.5, 0, "1"},
      {1.45, 1, "1.4"},  // 1.45 is below the tie
      // Just below a tie, with 9s past the digit that decides.
      {0.24499999999999999, 2, "0.24"},
      // 2^-21 = 0.000000476837158203125 is a tie at 20 digits; 2^-22 ends in "25" past them.
      {0x1p-21, 20, "0.00000047683715820313"},
      {0x1p-22, 20, "0.00000023841857910156"},
      {5e-324, 20, "0.00000000000000000000"},
      {123456789012345678.0, 1, "123456789012345680.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixedText(c.value, c.digits), c.text) << c.value << " " << c.digits;
  // 20 is the last digit count allowed.
  EXPECT_THROW(fixedText(1, 21), RangeError);
}

// Ties, the doubles next to them and the sign of zero, where a hand-made rounding goes wrong
// (floor(x + 0.5) gives 1 for the double just below 0.5, a truncation loses -0.0).
TEST(NumbersTest, RoundHalfAwayAtTheEdges) {
  struct Case {
    double value;
    double rounded;
  };
  const double belowHalf = std::nextafter(0.5, 0.0);
  // 2^52 - 0.5 is the largest double with a fraction; from 2^52 on values come back as they are.
  const Case cases[] = {
      {belowHalf, 0.0},
      {-belowHalf, -0.0},
      {0.5, 1.0},
      {-0.5, -1.0},
      {1.5, 2.0},
      {-1.5, -2.0},
      {std::nextafter(1.5, 1.0), 1.0},
      {-0.0, -0.0},
      {-0.3, -0.0},
      {123456.5, 123457.0},
      {0x1p52 - 0.5, 0x1p52},
      {-(0x1p52 - 0.5), -0x1p52},
      {0x1p52 + 1, 0x1p52 + 1},
      {1e300, 1e300},
      {-infinity, -infinity},
  };
  for (const Case& c : cases) {
    const double rounded = roundHalfAway(c.value);
    EXPECT_EQ(rounded, c.rounded) << c.value;
    // -0.0 == 0.0 holds, so the comparison above cannot tell a lost sign.
    EXPECT_EQ(std::signbit(rounded), std::signbit(c.rounded)) << c.value;
  }
  // NaN equals nothing, itself included, and so cannot be a row of the table.
  EXPECT_TRUE(std::isnan(roundHalfAway(nan)));
}

TEST(NumbersTest, RoundingAndCheckedConversion) {
  EXPECT_EQ(roundHalfAway(2.5), 3.0);
  EXPECT_EQ(roundHalfAway(-2.5), -3.0);
  EXPECT_EQ(roundToInt64(-0.5), -1);
  EXPECT_EQ(toInt64Checked(-3.9), -3);
  // 2^63 - 1024, the largest double below 2^63; 2^63 itself is the first to throw.
  EXPECT_EQ(toInt64Checked(9223372036854774784.0), 9223372036854774784LL);
  for (double bad : {nan, infinity, -infinity, 9223372036854775808.0, -1e19}) {
    EXPECT_THROW(toInt64Checked(bad), UnsupportedError) << bad;
  }
}

TEST(NumbersTest, ModuloAndFloorDivision) {
  // int64_t{} picks the integer overload: two plain ints would fit the double one equally well and
  // not compile.
  EXPECT_EQ(positiveMod(int64_t{-1}, 12), 11);
  EXPECT_EQ(positiveMod(int64_t{13}, 12), 1);
  EXPECT_EQ(positiveMod(-0.5, 12.0), 11.5);
  EXPECT_EQ(positiveMod(24.0, 12.0), 0.0);
  // Inexact, exact and positive quotients: only the first is lowered from the truncated one.
  EXPECT_EQ(floorDiv(-1, 12), -1);
  EXPECT_EQ(floorDiv(-12, 12), -1);
  EXPECT_EQ(floorDiv(11, 12), 0);
  EXPECT_THROW(floorDiv(1, 0), UnsupportedError);
}

TEST(NumbersTest, ClampThrowsWhenBoundsCross) {
  EXPECT_EQ(clampChecked(5.0, 0.0, 1.0), 1.0);
  EXPECT_EQ(clampChecked(int64_t{-5}, 0, 10), 0);
  EXPECT_TRUE(std::isnan(clampChecked(nan, 0.0, 1.0)));
  EXPECT_THROW(clampChecked(0.5, 1.0, 0.0), ArgumentError);
  EXPECT_THROW(clampChecked(int64_t{1}, 2, 1), ArgumentError);
}

TEST(NumbersTest, MinMaxKeepNan) {
  EXPECT_TRUE(std::isnan(minKeepNan(nan, 1)));
  EXPECT_TRUE(std::isnan(minKeepNan(1, nan)));
  EXPECT_TRUE(std::isnan(maxKeepNan(nan, 1)));
  EXPECT_TRUE(std::isnan(maxKeepNan(1, nan)));
  // The zeros compare equal, so the sign is read. In both calls the second argument has to win,
  // which returning the first on a tie would miss.
  EXPECT_TRUE(std::signbit(minKeepNan(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(maxKeepNan(-0.0, 0.0)));
  EXPECT_EQ(minKeepNan(1, 2), 1);
  EXPECT_EQ(maxKeepNan(1, 2), 2);
}

}  // namespace
}  // namespace kestrova::engine
