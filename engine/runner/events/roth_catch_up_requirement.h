/*
 * Ties a three-way answer about catch-up contributions to its text names, with one table serving
 * both directions.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// Whether catch-up contributions of a year must go to a Roth account.
enum class RothCatchUpRequirement { required, notRequired, unknown };

// Names stand in the enumerators' order; a new enumerator needs its name and a larger count here.
inline constexpr EnumNames<RothCatchUpRequirement, 3> rothCatchUpRequirementNames{
    "RothCatchUpRequirement", {"required", "notRequired", "unknown"}};

inline std::string_view jsonName(RothCatchUpRequirement value) {
  return rothCatchUpRequirementNames.name(value);
}
inline std::string textForm(RothCatchUpRequirement value) {
  return rothCatchUpRequirementNames.textForm(value);
}
// An empty result differs from `unknown`, which is a value with its own name.
inline std::optional<RothCatchUpRequirement> parseRothCatchUpRequirement(std::string_view text) {
  return rothCatchUpRequirementNames.parse(text);
}

}  // namespace kestrova::engine
