#pragma once

#include <cmath>
#include <cstdint>
#include <string>

// Number helpers shared by the whole code base. Results must be identical on every machine, so
// nothing here depends on the locale or on the C library's rounding of ties.
namespace kestrova::engine {

// Shortest text that reads back to the same double. Whole numbers keep ".0" ("5.0"),
// magnitudes below 1e-6 or from 1e21 use an exponent ("1e-7", "1e+21"); "NaN", "Infinity".
std::string doubleText(double value);

// `value` with exactly `fractionDigits` decimals (0 to 20). Ties of the exact binary value are
// rounded away from zero (0.125 gives "0.13"); the sign of a negative value is kept ("-0.00").
// Magnitudes from 1e21 fall back to doubleText.
std::string fixedText(double value, int fractionDigits);

// Rounds half away from zero (2.5 gives 3, -2.5 gives -3). Inline and without the C library's
// round(), which is a call of its own: a run's law rounds thousands of amounts a year.
inline double roundHalfAway(double value) {
  // From 2^52 on every double is whole, and NaN and infinities fail the test as well.
  if (!(std::fabs(value) < 0x1p52)) return value;
  const double whole = static_cast<double>(static_cast<int64_t>(value));
  const double fraction = value - whole;  // exact: both lie within one of each other
  const double rounded = fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
  // -0.3 rounds to -0.0, as round() gives it.
  return std::copysign(rounded, value);
}

// The whole part of `value` as an integer; NaN, infinities and values outside the int64 range
// throw UnsupportedError instead of being undefined.
int64_t toInt64Checked(double value);

// Rounds half away from zero and converts with the checks of toInt64Checked.
int64_t roundToInt64(double value);

// The remainder of a division that is never negative for a positive divisor (-1 mod 12 = 11).
int64_t positiveMod(int64_t value, int64_t divisor);
double positiveMod(double value, double divisor);

// The integer quotient rounded towards negative infinity (-1 / 12 = -1).
int64_t floorDiv(int64_t value, int64_t divisor);

// Clamps `value` into [lower, upper]; throws ArgumentError when the bounds cross. NaN stays NaN.
double clampChecked(double value, double lower, double upper);
int64_t clampChecked(int64_t value, int64_t lower, int64_t upper);

// Minimum and maximum that return NaN when either argument is NaN, and prefer -0.0 (min) or
// 0.0 (max) between zeros of both signs. Inline: valuations, sales and the law take them by the
// thousand a run.
inline double minKeepNan(double a, double b) {
  if (std::isnan(a)) return a;
  if (std::isnan(b)) return b;
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
inline double maxKeepNan(double a, double b) {
  if (std::isnan(a)) return a;
  if (std::isnan(b)) return b;
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}
// max(0, value) that keeps NaN, so a broken figure shows instead of vanishing.
inline double floorAtZero(double value) {
  return value < 0 ? 0.0 : value;
}

}  // namespace kestrova::engine
