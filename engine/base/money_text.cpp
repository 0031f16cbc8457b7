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

  std::string grouped = whole;
  if (std::all_of(whole.begin(), whole.end(), [](unsigned char c) { return std::isdigit(c); })) {
    grouped.clear();
    for (size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
      grouped += whole[i];
    }
  }
  return (std::signbit(amount) ? "-" : "") + grouped + "." + decimals;
}

}  // namespace kestrova::engine
