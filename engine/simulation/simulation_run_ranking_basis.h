#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// Which final net worth a criterion judges and runs are ranked by: in start-of-run money or as
// the nominal figure.
enum class SimulationRunRankingBasis { inflationAdjusted, nominal };

inline constexpr EnumNames<SimulationRunRankingBasis, 2> simulationRunRankingBasisNames{
    "SimulationRunRankingBasis", {"inflationAdjusted", "nominal"}};

inline std::string_view jsonName(SimulationRunRankingBasis value) {
  return simulationRunRankingBasisNames.name(value);
}
inline std::string textForm(SimulationRunRankingBasis value) {
  return simulationRunRankingBasisNames.textForm(value);
}
inline std::optional<SimulationRunRankingBasis> parseSimulationRunRankingBasis(std::string_view text) {
  return simulationRunRankingBasisNames.parse(text);
}

}  // namespace kestrova::engine
