#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// What a run does when cash falls below the policy's minimum.
enum class CashShortfallAction { doNothing, retainIncome, sellInvestments };

inline constexpr EnumNames<CashShortfallAction, 3> cashShortfallActionNames{
    "CashShortfallAction", {"doNothing", "retainIncome", "sellInvestments"}};

inline std::string_view jsonName(CashShortfallAction value) {
  return cashShortfallActionNames.name(value);
}
inline std::string textForm(CashShortfallAction value) {
  return cashShortfallActionNames.textForm(value);
}
inline std::optional<CashShortfallAction> parseCashShortfallAction(std::string_view text) {
  return cashShortfallActionNames.parse(text);
}

// What a run does with cash above the policy's maximum.
enum class CashSurplusAction { doNothing, invest };

inline constexpr EnumNames<CashSurplusAction, 2> cashSurplusActionNames{"CashSurplusAction", {"doNothing", "invest"}};

inline std::string_view jsonName(CashSurplusAction value) {
  return cashSurplusActionNames.name(value);
}
inline std::string textForm(CashSurplusAction value) {
  return cashSurplusActionNames.textForm(value);
}
inline std::optional<CashSurplusAction> parseCashSurplusAction(std::string_view text) {
  return cashSurplusActionNames.parse(text);
}

// Keeps the household's cash inside a band, with an action for each side. Its behaviour lives
// in the implementation the cash policy registry holds under `type()`.
struct CashRangePolicy {
  static constexpr std::string_view typeName = "cashRange";

  std::optional<double> minimum;
  std::optional<double> maximum;
  CashShortfallAction shortfallAction = CashShortfallAction::retainIncome;
  CashSurplusAction surplusAction = CashSurplusAction::doNothing;
  // Both limits grow with inflation from inflationBaseDate.
  bool isInflationAdjusted = false;
  std::optional<DateTime> inflationBaseDate;
  // Accounts whose holdings may be sold to restore the minimum.
  std::vector<std::string> sellAccountIds;
  // Receives restored cash; surplus is invested from it.
  std::optional<std::string> cashEntityId;
  // Receives invested surplus.
  std::optional<std::string> investmentAccountId;
  // A minimum that cannot be restored stops the run.
  bool strictMinimum = false;

  std::string_view type() const { return typeName; }

  // The policy does anything at all: a minimum with a shortfall action or a maximum with a
  // surplus action.
  bool isActive() const {
    return (minimum && shortfallAction != CashShortfallAction::doNothing) ||
           (maximum && surplusAction != CashSurplusAction::doNothing);
  }
  // The policy invests its surplus, which takes a second pass each month.
  bool investsSurplus() const { return maximum && surplusAction == CashSurplusAction::invest; }
  // The policy sells or invests, so its accounts must be valued before each pass and the tax
  // settlement runs its pass itself.
  bool requiresSettlement() const {
    return (minimum && shortfallAction == CashShortfallAction::sellInvestments) || investsSurplus();
  }

  // The plan's "cashManagementPolicy" object. The inflation base date is ISO-8601 text, unlike
  // every other date of the plan document.
  Json toJson() const;
  // Strict reader: a value of the wrong kind, an unknown action name or an unreadable date
  // throws. "type" is not read.
  static CashRangePolicy fromJson(const Json& json);
};

// The range policy is the only kind of cash management policy.
using CashManagementPolicy = CashRangePolicy;

}  // namespace kestrova::engine
