#pragma once

#include <memory>
#include <string>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// The texts by which plans are compared, each computed once per plan object (and household
// object) and shared. Two plans are the same in substance when these texts are equal; key order
// counts.
using PlanJsonText = std::shared_ptr<const std::string>;

// The plan's JSON text with its milestones reduced to the values that differ from the
// household's defaults, and its end date derived from them when the household yields one.
PlanJsonText canonicalPlanJson(const engine::FinancialPlanPtr& plan,
                               const std::shared_ptr<const engine::UserAccountContext>& household);

// The canonical text without the fields no run reads (see removeNonCalculationPlanFields).
PlanJsonText canonicalCalculationPlanJson(const engine::FinancialPlanPtr& plan,
                                          const std::shared_ptr<const engine::UserAccountContext>& household);

// The plan's own JSON text without the fields no run reads, with no milestone or end-date
// normalisation: the cache key and re-run trigger of projection and simulation runs.
PlanJsonText financialPlanCalculationSignature(const engine::FinancialPlanPtr& plan);

// Removes "projectionView", and "name" from every object under a "rothConversions" list; edits
// `plan` in place and returns it.
engine::Json& removeNonCalculationPlanFields(engine::Json& plan);

}  // namespace kestrova::app
