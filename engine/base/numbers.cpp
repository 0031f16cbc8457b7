/*
 * Prints, rounds, divides and clamps numbers without any shared state. doubleText lays out the
 * shortest digits that to_chars finds, while fixedText asks exactFractionDigits whether a tie is
 * possible and then rounds the decimal string by hand, leaving very large values to doubleText.
 * Failed conversions to int64 and integer divisions by zero throw UnsupportedError, bad clamp
 * bounds ArgumentError, and a digit count out of range RangeError.
 */
#include "engine/base/numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// How many fraction digits the exact decimal expansion of a finite, non-negative double has:
// m × 2^-k with m odd ends after exactly k digits.
int exactFractionDigits(double magnitude) {
  if (magnitude == 0) return 0;
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  // frexp gives a fraction in [0.5, 1), so 53 more binary places make it a whole number without
  // loss, and the exponent drops by 53 to match. 0.125 is 2^52 × 2^-55, and shedding its 52 zero
  // bits leaves 1 × 2^-3: three digits.
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const int zeros = std::countr_zero(mantissa);
  exponent += zeros;
  return exponent >= 0 ? 0 : -exponent;
}

struct ShortestDigits {
  std::string digits;  // significant digits, no leading or trailing zeros
  int exponent;        // decimal exponent of the first digit
};

ShortestDigits shortestDigits(double magnitude) {
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
  std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  const auto e = text.find('e');
  ShortestDigits out;
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits.push_back(c);
  }
  out.exponent = std::stoi(std::string(text.substr(e + 1)));
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

}  // namespace

std::string doubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const std::string sign = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return sign + "0.0";

  const auto [digits, exponent] = shortestDigits(magnitude);
  const int count = static_cast<int>(digits.size());
  if (magnitude < 1e-6 || magnitude >= 1e21) {
    std::string text = sign + digits.substr(0, 1);
    if (count > 1) text += "." + digits.substr(1);
    return text + "e" + (exponent >= 0 ? "+" : "-") + std::to_string(std::abs(exponent));
  }
  if (exponent < 0) {
    return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  // The first digit stands at 10^exponent, so exponent + 1 digits come before the point: 123.456
  // has digits "123456" and exponent 2, hence 3 of them.
  const int wholeDigits = exponent + 1;
  if (count <= wholeDigits) {
    return sign + digits + std::string(static_cast<size_t>(wholeDigits - count), '0') + ".0";
  }
  return sign + digits.substr(0, static_cast<size_t>(wholeDigits)) + "." +
         digits.substr(static_cast<size_t>(wholeDigits));
}

std::string fixedText(double value, int fractionDigits) {
  if (fractionDigits < 0 || fractionDigits > 20) {
    throw RangeError(fmt::format("Value not in range: {}", fractionDigits), "fractionDigits");
  }
  if (std::isnan(value)) return "NaN";
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e21 || std::isinf(value)) return doubleText(value);

  // Only an exact tie needs the digit after the last kept one: any other value is rounded
  // correctly by to_chars. A tie's exact expansion ends at that very digit, so printing one more
  // digit shows it exactly and the first dropped digit, 5 or more, then rounds away from zero.
  const bool mayTie = exactFractionDigits(magnitude) <= fractionDigits + 1;
  // At most 21 whole digits, the point and 21 decimals are printed, which fits.
  std::array<char, 64> buffer{};
  const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed,
                                     fractionDigits + (mayTie ? 1 : 0));
  std::string exact(buffer.data(), printed.ptr);
  // to_chars has already rounded here, so a zero stands in as the dropped digit and keeps the code
  // below from rounding twice. With no decimals it printed no point either, which the search below
  // needs.
  if (!mayTie) exact += fractionDigits == 0 ? ".0" : "0";
  const size_t point = exact.find('.');
  std::string kept = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(fractionDigits));
  const bool roundUp = exact[point + 1 + static_cast<size_t>(fractionDigits)] >= '5';
  if (roundUp) {
    size_t i = kept.size();
    while (i > 0) {
      --i;
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
      // Reached only after a 9 became 0. At the first digit the carry needs a new one: 999.5
      // without decimals goes from "999" to "000" to "1000".
      if (i == 0) kept.insert(kept.begin(), '1');
    }
  }
  const size_t wholeLength = kept.size() - static_cast<size_t>(fractionDigits);
  std::string text = std::signbit(value) ? "-" : "";
  text += kept.substr(0, wholeLength);
  if (fractionDigits > 0) text += "." + kept.substr(wholeLength);
  return text;
}

int64_t toInt64Checked(double value) {
  if (std::isnan(value) || std::isinf(value)) {
    throw UnsupportedError("Infinity or NaN toInt");
  }
  const double whole = std::trunc(value);
  // 2^63 is exactly representable; every double below it and at or above -2^63 converts.
  constexpr double limit = 9223372036854775808.0;
  // The range is lopsided: -2^63 itself fits an int64, 2^63 is one too many.
  if (whole >= limit || whole < -limit) {
    throw UnsupportedError(fmt::format("Value out of integer range: {}", doubleText(value)));
  }
  return static_cast<int64_t>(whole);
}

int64_t roundToInt64(double value) {
  return toInt64Checked(roundHalfAway(value));
}

int64_t positiveMod(int64_t value, int64_t divisor) {
  if (divisor == 0) throw UnsupportedError("Integer division by zero");
  const int64_t remainder = value % divisor;
  // % takes the sign of `value`: -1 % 12 is -1, and adding 12 gives 11.
  return remainder < 0 ? remainder + (divisor < 0 ? -divisor : divisor) : remainder;
}

double positiveMod(double value, double divisor) {
  const double remainder = std::fmod(value, divisor);
  // fmod(-24, 12) is -0.0, which this turns into plain zero. A zero divisor yields NaN here
  // instead of throwing.
  if (remainder == 0) return 0.0;
  return remainder < 0 ? remainder + std::fabs(divisor) : remainder;
}

int64_t floorDiv(int64_t value, int64_t divisor) {
  if (divisor == 0) throw UnsupportedError("Integer division by zero");
  const int64_t quotient = value / divisor;
  // Division truncates towards zero, so only an inexact negative quotient is one too high: -1 / 12
  // gives 0 and becomes -1, while -12 / 12 stays -1.
  const bool inexact = quotient * divisor != value;
  return (inexact && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

double clampChecked(double value, double lower, double upper) {
  // Comparisons with NaN are false, so NaN bounds need a test of their own.
  if (std::isnan(lower) || std::isnan(upper) || lower > upper) {
    throw ArgumentError(fmt::format("Invalid clamp bounds: {} > {}", doubleText(lower), doubleText(upper)));
  }
  if (std::isnan(value)) return value;
  return value < lower ? lower : (value > upper ? upper : value);
}

int64_t clampChecked(int64_t value, int64_t lower, int64_t upper) {
  if (lower > upper) throw ArgumentError(fmt::format("Invalid clamp bounds: {} > {}", lower, upper));
  return value < lower ? lower : (value > upper ? upper : value);
}

}  // namespace kestrova::engine
