/*
 * Builds a plan in memory from a name, a year and an optional household. The members' milestones
 * are made first, the end date is derived from them, and both then go into an otherwise empty
 * plan.
 */
#include "app/state/plans/new_plan.h"

#include "engine/base/text.h"
#include "engine/plan/assumption_marshaller.h"

namespace kestrova::app {
namespace {

constexpr int64_t retirementAge = 65;
constexpr int64_t yearsWithoutHousehold = 30;

engine::PlanMilestones milestonesFor(const engine::UserAccountContext* household) {
  engine::PlanMilestones milestones;
  // No household means no milestones, which leaves the end date to the fixed span.
  if (!household) return milestones;
  for (const engine::UserProfile& member : household->users) {
    milestones.users.push_back({.userId = member.id,
                                .retirementYear = member.birthYear + retirementAge,
                                .retirementMonth = member.birthMonth,
                                .longevityAge = engine::PlanMilestones::defaultLongevityAge});
  }
  return milestones;
}

}  // namespace

engine::FinancialPlan newPlan(std::string id, const std::string& name, const engine::UserAccountContext* household,
                              int64_t currentYear) {
  const std::string trimmed = engine::trim(name);
  const engine::DateTime start = engine::DateTime::utc(currentYear, 1, 1);
  engine::PlanMilestones milestones = milestonesFor(household);
  // Derived while the milestones are still here; they are moved into the plan below. A household
  // without members yields none, so a plan of 2026 then ends on December 31, 2056, as without a
  // household.
  std::optional<engine::DateTime> end = household ? milestones.deriveEndDate(*household) : std::nullopt;
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty(std::move(id), trimmed.empty() ? defaultNewPlanName : trimmed, start,
                                   end.value_or(engine::DateTime::utc(currentYear + yearsWithoutHousehold, 12, 31)));
  plan.milestones = std::move(milestones);
  plan.assumptionGenerators = engine::defaultAssumptionGenerators(start);
  return plan;
}

}  // namespace kestrova::app
