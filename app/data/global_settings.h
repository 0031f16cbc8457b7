#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/data/appearance_settings.h"
#include "app/data/money_display_mode.h"
#include "engine/base/json.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// What applies to the whole application rather than to one plan. The defaults are what the
// application uses whenever nothing usable is stored.
struct GlobalSettings {
  MoneyDisplayMode moneyDisplayMode = MoneyDisplayMode::futureMoney;
  // The household. Compared by identity: watchers of the settings react to a new household
  // object, not to its content.
  std::shared_ptr<const engine::UserAccountContext> userContext;
  AppearanceSettings appearance;
  // The share of simulated runs that must succeed, 0.7 to 1.0 once normalised.
  double successRateTarget = 0.9;
  // Never the empty text.
  std::optional<std::string> defaultPlanId;

  // Tolerant reader: each key on its own, a missing or unusable value taking its default. Only a
  // household object that UserAccountContext::fromJson rejects fails the read (FormatError).
  static GlobalSettings fromJson(const engine::Json& json);
  // "moneyDisplayMode", "userContext" (when set), "appearance", "successRateTarget",
  // "defaultPlanId" (when set).
  engine::Json toJson() const;

  struct Patch {
    std::optional<MoneyDisplayMode> moneyDisplayMode;
    std::shared_ptr<const engine::UserAccountContext> userContext;
    bool clearUserContext = false;
    std::optional<AppearanceSettings> appearance;
    // Stored as given: callers normalise it first.
    std::optional<double> successRateTarget;
    std::optional<std::string> defaultPlanId;
    bool clearDefaultPlanId = false;
  };
  // An absent value keeps the current one; a clear flag wins over a value given with it.
  GlobalSettings copyWith(const Patch& patch) const;

  // A stored value as a target: 0.9 for anything but a number and for NaN, else the number
  // clamped to 0.7 to 1.0.
  static double normalizeSuccessRateTarget(const engine::Json& value);
  // The fraction as a whole percentage, rounded half away from zero (0.9 gives 90).
  static int64_t successRatePercent(double fraction);

  bool operator==(const GlobalSettings&) const = default;
};

}  // namespace kestrova::app
