#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::tools {

// kestrova-engine state-roundtrip FILE
// Reads a current-financial-state document strictly (dated today, the default of any missing
// purchase, loan start or origination date) and returns its canonical form.
engine::Json stateRoundtripCommand(const std::vector<std::string>& arguments);

// kestrova-engine household-roundtrip FILE
// Reads a household document strictly and returns its canonical form.
engine::Json householdRoundtripCommand(const std::vector<std::string>& arguments);

inline constexpr const char* stateRoundtripUsage = "state-roundtrip FILE";
inline constexpr const char* householdRoundtripUsage = "household-roundtrip FILE";

}  // namespace kestrova::tools
