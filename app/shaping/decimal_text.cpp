#include "app/shaping/decimal_text.h"

#include <charconv>
#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::app {

std::string twoDecimalsWithoutTrailingZeros(double value) {
  std::string text = engine::fixedText(value, 2);
  // Removes the first match of "\.?0+$": the trailing run of zeros with the point before it.
  const size_t lastNonZero = text.find_last_not_of('0');
  if (lastNonZero == text.size() - 1) return text;
  const size_t cut = lastNonZero == std::string::npos ? 0 : (text[lastNonZero] == '.' ? lastNonZero : lastNonZero + 1);
  text.erase(cut);
  return text;
}

bool holdsHundredths(double value) {
  // Hundredths stay apart while a hundred times the value is below 2^53, that is for values below
  // about 9e13; 1e13 keeps a margin.
  return std::fabs(value) < 1e13;
}

std::optional<double> parseDecimal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace kestrova::app
