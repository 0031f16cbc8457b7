#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The early-withdrawal gate of a run. `blocked` keeps retirement accounts out of reach until
// their owners reach their penalty-free date; `preTaxWithPenalty` also keeps them out of reach
// but lets the pre-tax accounts serve as a last resort, paying the early-distribution tax;
// `penaltyFree` switches the gate off.
enum class EarlyRetirementWithdrawalMode { blocked, preTaxWithPenalty, penaltyFree };

inline constexpr EnumNames<EarlyRetirementWithdrawalMode, 3> earlyRetirementWithdrawalModeNames{
    "EarlyRetirementWithdrawalMode", {"blocked", "preTaxWithPenalty", "penaltyFree"}};

inline std::string_view jsonName(EarlyRetirementWithdrawalMode value) {
  return earlyRetirementWithdrawalModeNames.name(value);
}
inline std::string textForm(EarlyRetirementWithdrawalMode value) {
  return earlyRetirementWithdrawalModeNames.textForm(value);
}
inline std::optional<EarlyRetirementWithdrawalMode> parseEarlyRetirementWithdrawalMode(std::string_view text) {
  return earlyRetirementWithdrawalModeNames.parse(text);
}

}  // namespace kestrova::engine
