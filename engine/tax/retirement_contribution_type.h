/*
 * Names the deductible retirement plan kinds and converts between enumerator and text through one
 * table that the writing and parsing functions share. The table repeats the enumerators in their
 * own order with their count, so a new plan kind must be entered in both places at the same
 * position.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The retirement plan kinds whose contributions reduce taxable income.
enum class RetirementContributionType { traditional401k, traditionalIra };

inline constexpr EnumNames<RetirementContributionType, 2> retirementContributionTypeNames{
    "RetirementContributionType", {"traditional401k", "traditionalIra"}};

inline std::string_view jsonName(RetirementContributionType value) {
  return retirementContributionTypeNames.name(value);
}
inline std::string textForm(RetirementContributionType value) {
  return retirementContributionTypeNames.textForm(value);
}
inline std::optional<RetirementContributionType> parseRetirementContributionType(std::string_view text) {
  return retirementContributionTypeNames.parse(text);
}

}  // namespace kestrova::engine
