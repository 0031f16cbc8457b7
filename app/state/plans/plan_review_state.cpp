/*
 * Decides what counts as an unsaved change by comparing JSON texts of the saved and the draft
 * side. Plans go through canonical texts that also take the household, so both sides must be
 * rendered with the same `userContext`; settings and projection view are dumped directly. The rest
 * is the patching copy that produces the next state.
 */
#include "app/state/plans/plan_review_state.h"

#include "app/plan/plan_canonical_json.h"

namespace kestrova::app {

namespace {

// The pointer check spares the text comparison when both sides share one text.
bool sameText(const PlanJsonText& a, const PlanJsonText& b) {
  return a == b || *a == *b;
}

engine::Json projectionViewJson(const engine::FinancialPlan& plan) {
  return plan.projectionViewSettings ? plan.projectionViewSettings->toJson() : engine::Json();
}

}  // namespace

PlanReviewState PlanReviewState::copyWith(Patch patch) const {
  PlanReviewState copy = *this;
  // A null plan in the patch means "keep", so a plan can be replaced but not cleared.
  if (patch.savedPlan) copy.savedPlan = std::move(patch.savedPlan);
  if (patch.draftPlan) copy.draftPlan = std::move(patch.draftPlan);
  if (patch.savedSimulationSettings) copy.savedSimulationSettings = std::move(*patch.savedSimulationSettings);
  if (patch.draftSimulationSettings) copy.draftSimulationSettings = std::move(*patch.draftSimulationSettings);
  if (patch.saving) copy.saving = *patch.saving;
  return copy;
}

bool PlanReviewState::hasPlanChanges() const {
  return !sameText(canonicalPlanJson(savedPlan, userContext), canonicalPlanJson(draftPlan, userContext));
}

bool PlanReviewState::hasSimulationSettingsChanges() const {
  return savedSimulationSettings.toJson().dump() != draftSimulationSettings.toJson().dump();
}

bool PlanReviewState::hasCalculationChanges() const {
  return !sameText(canonicalCalculationPlanJson(savedPlan, userContext),
                   canonicalCalculationPlanJson(draftPlan, userContext)) ||
         hasSimulationSettingsChanges();
}

bool PlanReviewState::hasProjectionViewChanges() const {
  return projectionViewJson(*savedPlan).dump() != projectionViewJson(*draftPlan).dump();
}

}  // namespace kestrova::app
