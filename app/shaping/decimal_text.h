#pragma once

#include <string>

namespace kestrova::app {

// `value` with two decimals (exact ties away from zero), then its trailing zeros dropped, and
// the point too when only zeros followed it: 12.5 gives "12.5", 100 gives "100", 99.999 gives
// "100". The form of percentage points and of the per-period amounts typed into fields.
std::string twoDecimalsWithoutTrailingZeros(double value);

}  // namespace kestrova::app
