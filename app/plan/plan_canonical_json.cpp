/*
 * Writes plans as JSON texts for comparison, either with milestones and end date normalised
 * against a household or just as the plan stands. Both routes drop the fields that do not count
 * for a calculation through the same in-place edit. The texts sit in static caches keyed by the
 * plan and household objects, so callers asking again with the same objects share one text.
 */
#include "app/plan/plan_canonical_json.h"

#include "app/plan/milestone_defaults.h"
#include "app/plan/plan_object_cache.h"

namespace kestrova::app {

namespace {

using Household = engine::UserAccountContext;

struct CanonicalTexts {
  PlanJsonText plan;
  PlanJsonText calculation;
};

PlanJsonText textOf(const engine::Json& json) {
  return std::make_shared<const std::string>(json.dump());
}

CanonicalTexts computeCanonicalTexts(const engine::FinancialPlan& plan, const Household* household) {
  engine::PlanMilestones milestones = canonicalizeMilestonesForComparison(plan.milestones, household);
  std::optional<engine::DateTime> endDate;
  if (household) endDate = milestones.deriveEndDate(*household);
  // The end date is derived above, before the milestones are moved away here; when it is empty,
  // the plan keeps its own.
  engine::Json json = plan.copyWith({.endDate = endDate, .milestones = std::move(milestones)}).toJson();
  // Must be written before the removal below, which edits json itself and would leave both texts
  // without the dropped fields.
  PlanJsonText canonical = textOf(json);
  return {std::move(canonical), textOf(removeNonCalculationPlanFields(json))};
}

CanonicalTexts canonicalTexts(const engine::FinancialPlanPtr& plan, const std::shared_ptr<const Household>& household) {
  static PlanObjectCache<engine::FinancialPlan, Household, CanonicalTexts> cache;
  return cache.get(plan, household, [&] { return computeCanonicalTexts(*plan, household.get()); });
}

}  // namespace

PlanJsonText canonicalPlanJson(const engine::FinancialPlanPtr& plan,
                               const std::shared_ptr<const Household>& household) {
  return canonicalTexts(plan, household).plan;
}

PlanJsonText canonicalCalculationPlanJson(const engine::FinancialPlanPtr& plan,
                                          const std::shared_ptr<const Household>& household) {
  return canonicalTexts(plan, household).calculation;
}

PlanJsonText financialPlanCalculationSignature(const engine::FinancialPlanPtr& plan) {
  static PlanObjectCache<engine::FinancialPlan, Household, PlanJsonText> cache;
  // No household plays a part in this text, so null takes its place in the key.
  return cache.get(plan, nullptr, [&] {
    engine::Json json = plan->toJson();
    return textOf(removeNonCalculationPlanFields(json));
  });
}

engine::Json& removeNonCalculationPlanFields(engine::Json& plan) {
  plan.erase("projectionView");
  const auto rothConversions = plan.find("rothConversions");
  if (rothConversions != plan.end() && rothConversions->is_array()) {
    for (auto& strategy : *rothConversions) {
      if (strategy.is_object()) strategy.erase("name");
    }
  }
  return plan;
}

}  // namespace kestrova::app
