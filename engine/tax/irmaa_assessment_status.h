/*
 * Ties each outcome of the surcharge check to a text name and converts both ways through one
 * shared table. The names stand in the order of the enumerators and the size argument equals their
 * number, so a new outcome has to be added to both lists.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The outcome of a year's Medicare income-related surcharge check.
enum class IrmaaAssessmentStatus { notEligible, missingLookback, belowThreshold, charged };

inline constexpr EnumNames<IrmaaAssessmentStatus, 4> irmaaAssessmentStatusNames{
    "IrmaaAssessmentStatus", {"notEligible", "missingLookback", "belowThreshold", "charged"}};

inline std::string_view jsonName(IrmaaAssessmentStatus value) {
  return irmaaAssessmentStatusNames.name(value);
}
inline std::string textForm(IrmaaAssessmentStatus value) {
  return irmaaAssessmentStatusNames.textForm(value);
}
inline std::optional<IrmaaAssessmentStatus> parseIrmaaAssessmentStatus(std::string_view text) {
  return irmaaAssessmentStatusNames.parse(text);
}

}  // namespace kestrova::engine
