#include "app/shaping/decimal_text.h"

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

}  // namespace kestrova::app
