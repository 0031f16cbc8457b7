#pragma once

#include <optional>

namespace kestrova::engine {

// How much more ordinary income fits in a year below the top of the federal bracket of a rate.
struct FederalOrdinaryBracketRoomPreview {
  double targetRate = 0;
  double currentTaxableOrdinaryIncome = 0;
  std::optional<double> projectedTargetBracketCeiling;  // infinity for an open top
  double bracketRoom = 0;
};

}  // namespace kestrova::engine
