/*
 * Builds a selector that picks one plan's milestones and benefits out of the plan list, as a
 * struct whose equality tells whether either changed.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "app/reactive/async_value.h"
#include "app/state/plans/plans_provider.h"

namespace kestrova::ui {

// From the stored plan; none while the plans list loads.
struct StoredPlanFacts {
  std::optional<engine::PlanMilestones> milestones;
  std::optional<engine::SocialSecurityBenefits> benefits;
  bool operator==(const StoredPlanFacts&) const = default;
};

inline auto storedPlanFacts(const std::string& planId) {
  // Copies planId, as the lambda can outlive the caller's string.
  return [planId](const app::reactive::AsyncValue<app::PlanList>& plans) -> StoredPlanFacts {
    // A value that comes with an error counts as none; an unknown id gives the same empty facts.
    if (!plans.hasValue() || plans.hasError()) return {};
    const auto& list = plans.value();
    const auto found = std::ranges::find_if(list, [&](const auto& plan) { return plan->id == planId; });
    if (found == list.end()) return {};
    return {(*found)->milestones, (*found)->socialSecurityBenefits};
  };
}

}  // namespace kestrova::ui
