#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/base/ordered_map.h"

namespace kestrova::engine {

// Where a resolved quick-plan value came from.
enum class QuickPlanValueSource { provided, existingContext, derived, productDefault };

inline constexpr EnumNames<QuickPlanValueSource, 4> quickPlanValueSourceNames{
    "QuickPlanValueSource", {"provided", "existingContext", "derived", "productDefault"}};

inline std::string_view jsonName(QuickPlanValueSource value) {
  return quickPlanValueSourceNames.name(value);
}
inline std::string textForm(QuickPlanValueSource value) {
  return quickPlanValueSourceNames.textForm(value);
}

// Every value a quick plan was built from, with where it came from.
struct ResolvedQuickPlanInputs {
  static constexpr std::string_view currentEstimatorVersion = "ssa-2026-current-income-proxy";

  // The resolved questionnaire; always a JSON object.
  Json values = Json::object();
  OrderedMap<std::string, QuickPlanValueSource> sources;
  std::string socialSecurityEstimatorVersion{currentEstimatorVersion};

  // "values", "sources" (each the value's name), "socialSecurityEstimatorVersion".
  Json toJson() const;
  // Tolerant: a source that names no value reads as productDefault, a missing version as the
  // current one. TypeError for a version that is not a text.
  static ResolvedQuickPlanInputs fromJson(const Json& json);
};

}  // namespace kestrova::engine
