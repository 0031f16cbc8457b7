#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::app {

// `value` with two decimals (exact ties away from zero), then its trailing zeros dropped, and
// the point too when only zeros followed it: 12.5 gives "12.5", 100 gives "100", 99.999 gives
// "100". The form of percentage points and of the per-period amounts typed into fields.
std::string twoDecimalsWithoutTrailingZeros(double value);

// Whether a double holds numbers of this magnitude to the hundredth: beyond it, writing a typed
// number with two decimals would show digits other than the ones typed.
bool holdsHundredths(double value);

// The number a whole text writes in the C locale ("12.5", "-3", "1e6"), whatever the
// machine's locale; none for anything else.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace kestrova::app
