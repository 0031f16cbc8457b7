/*
 * Writes an amount as grouped text: fixedText rounds the magnitude first, and only then is the
 * whole part split off for groupThousands, so a carry into a new digit is grouped too (999.999
 * gives "1,000.00").
 */
#include "engine/base/money_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::engine {

std::string moneyText(double amount) {
  const std::string fixed = fixedText(amount == 0 ? 0.0 : std::fabs(amount), 2);
  const size_t point = fixed.find('.');
  const std::string whole = fixed.substr(0, point);
  const std::string decimals = point == std::string::npos ? "00" : fixed.substr(point + 1);

  const bool allDigits = std::all_of(whole.begin(), whole.end(), [](unsigned char c) { return std::isdigit(c); });
  const std::string grouped = allDigits ? groupThousands(whole) : whole;
  return (std::signbit(amount) ? "-" : "") + grouped + "." + decimals;
}

std::string groupThousands(std::string_view digits) {
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 this holds at i = 1 and 4, with 6 and 3 digits left.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace kestrova::engine
