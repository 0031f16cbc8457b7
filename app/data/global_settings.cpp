/*
 * Reads the application-wide settings from JSON, writes them back and derives changed copies.
 * Reading starts from a default object and overwrites a field only when its key is present and,
 * where this is checked here, of a usable kind, so one bad value does not disturb the others.
 * Copying with a patch takes values as they come; only the reader normalises the success rate
 * target.
 */
#include "app/data/global_settings.h"

#include <cmath>

#include "engine/base/json_read.h"
#include "engine/base/numbers.h"

namespace kestrova::app {

using engine::Json;
using engine::jsonread::find;

namespace {

constexpr double defaultSuccessRateTarget = 0.9;
constexpr double lowestSuccessRateTarget = 0.7;
constexpr double highestSuccessRateTarget = 1.0;

}  // namespace

GlobalSettings GlobalSettings::fromJson(const Json& json) {
  GlobalSettings settings;
  // Two outcomes for a bad household: a value that is not an object is ignored and leaves the
  // pointer null, while an object goes to the household reader, whose error ends the whole read.
  if (const Json* household = find(json, "userContext"); household && household->is_object()) {
    settings.userContext =
        std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext::fromJson(*household));
  }
  if (const Json* appearance = find(json, "appearance"); appearance && appearance->is_object()) {
    settings.appearance = AppearanceSettings::fromJson(*appearance);
  }
  if (const Json* mode = find(json, "moneyDisplayMode")) settings.moneyDisplayMode = moneyDisplayModeFromJson(*mode);
  if (const Json* target = find(json, "successRateTarget")) {
    settings.successRateTarget = normalizeSuccessRateTarget(*target);
  }
  const Json* planId = find(json, "defaultPlanId");
  // An empty id counts as no default plan, which keeps the rule that the field is never the empty
  // text.
  if (planId && planId->is_string() && !planId->get_ref<const std::string&>().empty()) {
    settings.defaultPlanId = planId->get<std::string>();
  }
  return settings;
}

Json GlobalSettings::toJson() const {
  Json json{{"moneyDisplayMode", jsonName(moneyDisplayMode)}};
  if (userContext) json["userContext"] = userContext->toJson();
  json["appearance"] = appearance.toJson();
  json["successRateTarget"] = successRateTarget;
  if (defaultPlanId) json["defaultPlanId"] = *defaultPlanId;
  return json;
}

GlobalSettings GlobalSettings::copyWith(const Patch& patch) const {
  GlobalSettings copy = *this;
  if (patch.moneyDisplayMode) copy.moneyDisplayMode = *patch.moneyDisplayMode;
  // A null pointer in the patch means "keep the household", so removing it needs this separate
  // flag, which is tested first.
  if (patch.clearUserContext) {
    copy.userContext.reset();
  } else if (patch.userContext) {
    copy.userContext = patch.userContext;
  }
  if (patch.appearance) copy.appearance = *patch.appearance;
  if (patch.successRateTarget) copy.successRateTarget = *patch.successRateTarget;
  if (patch.clearDefaultPlanId) {
    copy.defaultPlanId.reset();
  } else if (patch.defaultPlanId) {
    copy.defaultPlanId = patch.defaultPlanId;
  }
  return copy;
}

double GlobalSettings::normalizeSuccessRateTarget(const Json& value) {
  // The kind is checked before the conversion, so the text "0.95" gives 0.9 and not 0.95.
  if (!value.is_number()) return defaultSuccessRateTarget;
  const double target = engine::jsonread::toDouble(value);
  // NaN compares false with both bounds, so it is sorted out before the clamp. Other numbers are
  // only limited: 0.5 becomes 0.7, and 95 becomes 1.0 rather than 0.95.
  if (std::isnan(target)) return defaultSuccessRateTarget;
  return engine::clampChecked(target, lowestSuccessRateTarget, highestSuccessRateTarget);
}

int64_t GlobalSettings::successRatePercent(double fraction) {
  return engine::roundToInt64(fraction * 100);
}

}  // namespace kestrova::app
