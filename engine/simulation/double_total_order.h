#pragma once

#include <cmath>

namespace kestrova::engine {

// Compares two doubles in a total order: -0.0 before 0.0, NaN after every number and equal to
// itself. Negative, zero or positive as `a` comes before, with or after `b`.
inline int compareTotalOrder(double a, double b) {
  const bool aIsNan = std::isnan(a);
  const bool bIsNan = std::isnan(b);
  if (aIsNan || bIsNan) return static_cast<int>(aIsNan) - static_cast<int>(bIsNan);
  if (a < b) return -1;
  if (a > b) return 1;
  return static_cast<int>(std::signbit(b)) - static_cast<int>(std::signbit(a));
}

}  // namespace kestrova::engine
