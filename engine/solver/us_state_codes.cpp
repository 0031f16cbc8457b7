/*
 * Answers whether a text is a supported state code by a linear search of a fixed table.
 */
#include "engine/solver/us_state_codes.h"

#include <algorithm>
#include <array>

namespace kestrova::engine {

bool isSupportedUsStateCode(std::string_view code) {
  static constexpr std::array<std::string_view, 51> codes{
      "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
      "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
      "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC"};
  // The comparison is exact: "ca" and "CA " are both refused, so callers must normalise case and
  // spacing first.
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace kestrova::engine
